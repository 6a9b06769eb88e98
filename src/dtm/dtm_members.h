// The members of the DTM's state and parameter part, with the values a new DTM starts with.
//
// The base parts of the DTM object share these through DtmPart::Members(); everything else
// between the parts goes through the object's interfaces.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dtm/worker_link.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtContainer.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/com/com_ptr.h"
#include "platform/system/function_boundary.h"
#include "platform/system/sync.h"
#include "xml/fdt_xml_handler.h"

namespace k7140 {

// FDT life-cycle states of the DTM (0 only while the object is being constructed).
inline constexpr LONG kDtmStateConstructing = 0;
inline constexpr LONG kDtmStateCreated = 1;
inline constexpr LONG kDtmStateReleased = 3;

// User roles as numbers: observer 1, operator 2, maintenance 4, planningEngineer 8.
inline constexpr LONG kUserLevelPlanningEngineer = 8;

inline constexpr DWORD kConnectTimeoutMs = 60000;

// No device check runs: no read carries this ticket.
inline constexpr ULONG kNoDeviceCheck = 0;

// The frame's lock of the data set as the DTM has it: free, asked for (its LockDataSet on its
// way), held, or being given back (its UnlockDataSet on its way). While a call is on its way the
// frame's loop runs in it, and only that call, once answered, moves the lock on: a holder that
// comes or goes meanwhile is seen when it decides again.
enum class DataSetLock { Free, Asking, Held, GivingBack };

// The compare partner the frame handed out, as the DTM has it: none, held, or being given back
// (its ReleaseDtmForSystemTag on its way). While it is given back the frame's loop runs in that
// call: nothing compares with the partner, gives it back again or takes another, and only that
// call, once answered, moves it on.
enum class ComparePartner { None, Held, GivingBack };

// The DTM's call to the frame's audit trail on its way, if any: the start or the end of its
// transaction. The frame's loop runs in it, and only its answer decides whether the trail is
// active.
enum class AuditTrailCall { None, Starting, Ending };

// One progress report started and not yet seen to end: the event its thread signals once the
// report has ended (shared with that thread, and with the next report's, which waits for it
// before it reaches the frame) and the thread's id.
struct ReportInFlight {
    std::shared_ptr<const ScopedHandle> end;
    DWORD thread = 0;
};

// One cyclic read a registered user interface asked for: a read record and its period.
struct SubscribedRead {
    ULONG parameterId = 0;
    ULONG periodMs = 0;
    bool operator==(const SubscribedRead&) const = default;
};

struct DtmMembers {
    // The DTM's own XML handler with its schema cache, made by the first Environment.
    std::unique_ptr<FdtXmlHandlerImpl> xmlHandler;
    std::optional<std::u16string> schemaFolder;
    bool reportParseErrors = true;

    // Throttle of the transfer progress reports, in percent.
    LONG progressThreshold = 0;
    LONG progressStep = 5;
    bool transferStopRequested = false;
    LONG dataSetState = 0;

    // Comparison partner of IDtmDiagnosis, and the Compares running with it (one may run inside
    // another, through the partner's calls).
    ComparePartner comparePartnerState = ComparePartner::None;
    unsigned comparesRunning = 0;
    std::optional<std::u16string> comparePartnerTag;
    ComPtr<IParameterAttributes> comparePartner;

    // An upload (of the data set or the online one) runs: relations leave its bulk update
    // alone and unit conversions wait. The online upload runs, and its stop request; online
    // uploads asked of the worker that have not begun yet, and how many of them (the first to
    // begin) a stop has ended before their first read.
    bool uploadRunning = false;
    bool onlineUploadRunning = false;
    bool onlineUploadStopRequested = false;
    unsigned onlineUploadsAsked = 0;
    unsigned onlineUploadsStopped = 0;
    // The device identification found a device this DTM does not serve: no transfer reaches it.
    bool wrongDeviceFound = false;
    // A connection was made and the identification has not given its verdict yet.
    bool deviceCheckPending = false;
    // The ticket of the device check running now, handed to the worker with the check and
    // carried by the check's reads; a new one for every check, none between connections.
    ULONG deviceCheckTicket = kNoDeviceCheck;
    ULONG lastDeviceCheckTicket = kNoDeviceCheck;

    // The DTM's transaction in the frame's audit trail is open (the frame accepted its start),
    // and the audit trail's call to the frame on its way.
    bool auditTrailActive = false;
    AuditTrailCall auditTrailCall = AuditTrailCall::None;
    // A release decided, whose notice, last worker events and worker stop are on their way.
    // The frame's loop runs in them: another release would be done twice, and an environment
    // set then would get the worker that is being stopped.
    bool releasing = false;

    LONG userLevel = kUserLevelPlanningEngineer;
    LONG operationPhase = 0;
    // The frame's lock of the data set as this DTM has it (data_set_lock.h).
    DataSetLock dataSetLock = DataSetLock::Free;
    bool lockedByFrame = false;  // another holder has the data set locked
    // The frame said the data set is free while the DTM's LockDataSet was on its way: whatever
    // that call answers, the DTM decides again once it has returned.
    bool unlockHeardWhileAsking = false;
    // PrepareToRelease calls under way that have closed the views: the views hold the lock no
    // more, also while the frame has not let them go yet, and neither do a released DTM's.
    unsigned releasesUnderway = 0;
    // PrepareToRelease found the lock being given back: should that give-back fail, the
    // release's own is made once it has returned.
    bool giveBackOwed = false;
    // A released DTM gave its lock back at the release, and one the frame failed stays with the
    // frame: it gives back only a grant that reached it after the release, or the give-back
    // that release owed, marked here until it is made.
    bool releasedOwesGiveBack = false;
    // Parameter documents being stored under the lock (SetParameters): the lock stays while
    // one is, whoever asked for it.
    unsigned documentLocks = 0;

    // Cyclic-read registrations by the instance id of a registered user interface.
    std::map<std::u16string, std::vector<SubscribedRead>> subscriptions;
    // The latest registration round of each user interface: a round that finds a later one
    // begun while it told the worker stops there.
    std::map<std::u16string, ULONG> subscriptionRounds;
    ULONG lastSubscriptionRound = 0;

    // Diagnostic texts kept back until the DTM first reaches state 7.
    std::vector<std::u16string> reportBatch;
    bool batchingReports = true;

    ComPtr<IFdtContainer> container;
    std::optional<std::u16string> headerText;  // fdt:DtmDeviceType element kept by InitNew
    std::optional<std::u16string> systemTag;
    std::optional<std::u16string> userInformation;
    ComPtr<IDtmEvents> frameEvents;

    LONG language = 0;  // set to 1024 by the final construction
    LONG privateDialogsEnabled = 0;
    DWORD connectTimeoutMs = kConnectTimeoutMs;
    LONG state = kDtmStateConstructing;
    ULONG stateChanges = 0;  // counts SetState calls, so that one nested in another is seen
    bool autoConnect = true;

    // The XML text of the fdt:CommunicationError element of the last transaction answer that
    // carried one; the online parameter access reads and clears it.
    std::optional<std::u16string> lastCommunicationError;

    // The worker thread and its proxy.
    WorkerLink worker;
    // Signalled in the settled communication states 9 and 12, reset while going on- or
    // offline (manual reset, not signalled at start).
    ScopedHandle stableCommunication{Made(CreateEvent(nullptr, TRUE, FALSE, nullptr))};
    // The progress reports on their way, in the order they were started; the frame gets them
    // in that order, each after the one before has ended.
    std::vector<ReportInFlight> reportsInFlight;
    // Hiding reports waiting their turn (dispatching) behind those: on their way too.
    unsigned hidingReportsWaiting = 0;
};

}  // namespace k7140
