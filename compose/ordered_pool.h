#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace compose {

// Worker threads for a run: one per processor this process may use (its affinity mask, so
// `taskset` is respected), at least one.
int machineWorkerCount();

// Runs jobs 0 .. count - 1 on a pool of worker threads and hands their results back in job
// order. Memory stays bounded by bytes, not by a number of jobs: a job starts only while the
// bytes of the jobs running (each counted as the largest job seen so far) and of the results
// waiting to be taken fit in the budget. The job that is to be taken next may always run, so
// the pool never stalls on a budget smaller than one job; until a job has said how much it
// holds, only that one runs.
template <typename Result> class OrderedPool
{
public:
    // Tells the pool how many bytes the job holds now (its pictures and its result); the
    // largest figure any job gives counts for every job started after it.
    using Holding = std::function<void(std::size_t bytes)>;
    // Computes job `index` into `result`, which is a result handed back by next() for reuse
    // or a new one. May throw: the pool stops and next() rethrows.
    using Work = std::function<void(int index, Result &result, const Holding &holding)>;
    using BytesOf = std::function<std::size_t(const Result &)>;

    OrderedPool(int jobCount, int workerCount, std::size_t budgetBytes, Work work, BytesOf bytesOf)
        : jobCount(jobCount)
        , budgetBytes(budgetBytes)
        , work(std::move(work))
        , bytesOf(std::move(bytesOf))
    {
        const int threads = std::clamp(workerCount, 1, std::max(1, jobCount));
        for (int k = 0; k < threads; ++k)
            workers.emplace_back([this] { runWorker(); });
    }

    ~OrderedPool()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread &worker : workers)
            worker.join();
    }

    OrderedPool(const OrderedPool &) = delete;
    OrderedPool &operator=(const OrderedPool &) = delete;

    // Replaces `result` with the next job's result, waiting for it; false after the last.
    // The old contents of `result` go back to the workers for reuse. Rethrows the first
    // error of a job; the jobs after it are not run.
    bool next(Result &result)
    {
        std::unique_lock lock(mutex);
        if (taken > 0)
            spare.push_back(std::move(result));
        changed.wait(lock, [&] { return failure || done.count(taken) != 0 || taken == jobCount; });
        if (failure)
            std::rethrow_exception(failure);
        if (taken == jobCount)
            return false;
        auto place = done.find(taken);
        waitingBytes -= bytesOf(place->second);
        result = std::move(place->second);
        done.erase(place);
        ++taken;
        lock.unlock();
        changed.notify_all();
        return true;
    }

private:
    bool mayStartLocked() const
    {
        if (started == taken)
            return true;
        if (largestJobBytes == 0)
            return false; // no job has said what it takes yet
        // Results are taken in order, so a job far ahead only waits; keep it near.
        if (started - taken >= 2 * int(workers.size()))
            return false;
        return runningBytes() + waitingBytes + largestJobBytes <= budgetBytes;
    }

    std::size_t runningBytes() const
    {
        std::size_t bytes = 0;
        for (const auto &[index, held] : running)
            bytes += std::max(held, largestJobBytes);
        return bytes;
    }

    void runWorker()
    {
        for (;;) {
            int index;
            Result result;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] {
                    return stopping || failure || started == jobCount || mayStartLocked();
                });
                if (stopping || failure || started == jobCount)
                    return;
                index = started++;
                running[index] = 0;
                if (!spare.empty()) {
                    result = std::move(spare.back());
                    spare.pop_back();
                }
            }
            const Holding holding = [this, index](std::size_t bytes) {
                {
                    const std::lock_guard lock(mutex);
                    running[index] = std::max(running[index], bytes);
                    largestJobBytes = std::max(largestJobBytes, bytes);
                }
                changed.notify_all();
            };
            try {
                work(index, result, holding);
                const std::lock_guard lock(mutex);
                running.erase(index);
                waitingBytes += bytesOf(result);
                done.emplace(index, std::move(result));
            } catch (...) {
                const std::lock_guard lock(mutex);
                running.erase(index);
                if (!failure)
                    failure = std::current_exception();
            }
            changed.notify_all();
        }
    }

    const int jobCount;
    const std::size_t budgetBytes;
    const Work work;
    const BytesOf bytesOf;

    std::mutex mutex;
    std::condition_variable changed;
    int started = 0; // jobs handed to a worker
    int taken = 0; // results handed to the caller
    std::map<int, std::size_t> running; // job -> the bytes it said it holds
    std::map<int, Result> done; // finished results not yet taken
    std::size_t waitingBytes = 0; // bytes of the results in `done`
    std::size_t largestJobBytes = 0;
    std::vector<Result> spare;
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::thread> workers; // last: started once the rest is set up
};

} // namespace compose
