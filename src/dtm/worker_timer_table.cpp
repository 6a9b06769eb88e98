#include "dtm/worker_timer_table.h"

#include <cstddef>
#include <mutex>
#include <type_traits>
#include <utility>

namespace k7140 {

namespace {

// Neither has a destructor to run at the process's end, where a worker may still use them.
static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex g_holdsLock;
constinit WorkerTimerTable* g_table = nullptr;
constinit std::size_t g_holds = 0;

}  // namespace

WorkerTimerTableHold::WorkerTimerTableHold()
{
    std::lock_guard guard(g_holdsLock);
    if (g_holds++ == 0)
        g_table = new WorkerTimerTable;
}

WorkerTimerTableHold::~WorkerTimerTableHold()
{
    WorkerTimerTable* freed = nullptr;
    {
        std::lock_guard guard(g_holdsLock);
        if (--g_holds == 0)
            freed = std::exchange(g_table, nullptr);
    }
    delete freed;
}

WorkerTimerTable& TheWorkerTimerTable()
{
    std::lock_guard guard(g_holdsLock);
    return *g_table;
}

namespace {

// The module's own hold, from its load to its unload.
const WorkerTimerTableHold g_moduleHold;

}  // namespace

}  // namespace k7140
