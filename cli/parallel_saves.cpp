/*
 * Hands queued writes to one thread per core. One mutex guards the queue, the counters and the
 * failure, and one condition variable announces every change; producers and workers wait on it for
 * different things, hence notify_all().
 */
#include "cli/parallel_saves.h"

#include <algorithm>

ParallelSaves::ParallelSaves()
{
    // hardware_concurrency() may return 0 when the count is unknown. With 8 threads the queue
    // holds 16.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    capacity = 2 * std::size_t(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([this] { work(); });
}

ParallelSaves::~ParallelSaves()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread &worker : workers)
        worker.join();
}

void ParallelSaves::add(std::function<void()> save)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return queue.size() < capacity || failure; });
    // With a failure set, finishLocked() always throws, so the new save is not queued.
    if (failure)
        finishLocked(lock);
    queue.push_back({added++, std::move(save)});
    lock.unlock();
    changed.notify_all();
}

void ParallelSaves::finish()
{
    std::unique_lock lock(mutex);
    finishLocked(lock);
}

void ParallelSaves::finishLocked(std::unique_lock<std::mutex> &lock)
{
    changed.wait(lock, [this] { return queue.empty() && running == 0; });
    if (failure)
        std::rethrow_exception(failure);
}

void ParallelSaves::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        // Tests the queue, not `stopping`, so writes still queued at destruction are carried out.
        if (queue.empty())
            return;
        Save save = std::move(queue.front());
        queue.pop_front();
        ++running;
        lock.unlock();
        changed.notify_all();
        std::exception_ptr failed;
        try {
            save.write();
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        --running;
        // If write 5 fails before write 3, the failure of 3 replaces it.
        if (failed && (!failure || save.order < failedOrder)) {
            failure = failed;
            failedOrder = save.order;
        }
        changed.notify_all();
    }
}
