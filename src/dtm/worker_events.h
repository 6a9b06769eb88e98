// The worker's event codes and the block in which a queued event waits for the worker.
#pragma once

#include "platform/automation/variant.h"
#include "platform/system/messages.h"

namespace k7140 {

// Numbers of the jobs the DTM hands to its worker (no job has 20; 23 and 24 do not exist).
enum WorkerEventCode : ULONG {
    kEventSetDtm = 1,
    kEventSetContainer = 2,
    kEventUpload = 3,
    kEventDownload = 4,
    kEventCancel = 5,
    kEventAddCyclicRead = 6,
    kEventRemoveCyclicRead = 7,
    kEventLowerCyclicRead = 8,
    kEventCyclicReadDone = 9,
    kEventConnect = 10,
    kEventDisconnect = 11,
    kEventFunctionChanged = 12,
    kEventStatusChanged = 13,
    kEventPreparedToRelease = 14,
    kEventPreparedToReleaseCommunication = 15,
    kEventParameterChanged = 16,
    kEventErrorMessage = 17,
    kEventChannelFunctionChanged = 18,
    kEventNavigation = 19,
    kEventNothing = 20,
    kEventOnlineStateChanged = 21,
    kEventUserInterfaceClosed = 22,
    kEventOnlineParamUpload = 25,
    kEventIdentifyDevice = 26,
    // Served at once: the worker's loop ends once the events queued before it have run. The
    // stop asks for it where the quit message could not be posted; far from the jobs' numbers,
    // which answer S_FALSE outside their table.
    kEventEndLoop = 0x10001,
    // Served at once: S_OK when every online upload queued with this worker has been carried
    // out (its call to the DTM made or given up), S_FALSE while one waits or runs.
    kEventOnlineUploadsSettled = 0x10002,
};

// The thread message that carries a queued event; lParam is its WorkerEventBlock.
inline constexpr UINT kWorkerEventMessage = WM_USER + 105;

// Allocated with CoTaskMemAlloc by the poster, freed by the worker's loop.
struct WorkerEventBlock {
    ULONG code;
    VARIANT data;
};

}  // namespace k7140
