/*
 * Counts the processors in the affinity mask, or falls back on hardware_concurrency, which may
 * return 0.
 */
#include "compose/ordered_pool.h"

#include <sched.h>

namespace compose {

int machineWorkerCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace compose
