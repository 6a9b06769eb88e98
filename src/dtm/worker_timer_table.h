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

// A hold on the table: the table is made with the first hold and freed with the last. The
// module holds it from its load to its unload and every worker for the whole of its life, so
// a worker still stopping when the process ends (and the module's statics go) keeps it.
class WorkerTimerTableHold {
public:
    WorkerTimerTableHold();
    ~WorkerTimerTableHold();
    WorkerTimerTableHold(const WorkerTimerTableHold&) = delete;
    WorkerTimerTableHold& operator=(const WorkerTimerTableHold&) = delete;
};

// The table; for a caller that holds it, or that runs for a worker that does.
WorkerTimerTable& TheWorkerTimerTable();

}  // namespace k7140
