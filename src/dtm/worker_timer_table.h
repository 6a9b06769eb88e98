// The process-wide table of the workers' timers: a timer callback receives only the timer
// id, and the workers of every DTM in the process share the table and its lock.
#pragma once

#include <map>

#include "platform/system/sync.h"

namespace k7140 {

class DtmThread;

struct WorkerTimerTable {
    CriticalSection lock;
    std::map<UINT_PTR, DtmThread*> timers;
};

// Made on first use and kept to the end of the process.
WorkerTimerTable& TheWorkerTimerTable();

}  // namespace k7140
