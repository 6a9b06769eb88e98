#include "dtm/worker_timer_table.h"

namespace k7140 {

WorkerTimerTable& TheWorkerTimerTable()
{
    static WorkerTimerTable table;
    return table;
}

}  // namespace k7140
