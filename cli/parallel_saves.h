#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs the writing of extracted pictures on every core while the next frames are decoded.
// At most a few pictures wait, so memory stays bounded. After a failure the writes already
// queued still run; finish(), or the next add(), waits for them and rethrows the failure of
// the earliest write that failed, so the file named is the same from run to run.
class ParallelSaves
{
public:
    ParallelSaves();
    ~ParallelSaves();
    ParallelSaves(const ParallelSaves &) = delete;
    ParallelSaves &operator=(const ParallelSaves &) = delete;

    // Waits while the queue is full.
    void add(std::function<void()> save);
    // Waits for every write; rethrows the first failure.
    void finish();

private:
    void work();
    // Waits for every write; rethrows the earliest failure. Called with `lock` held.
    void finishLocked(std::unique_lock<std::mutex> &lock);

    std::mutex mutex;
    std::condition_variable changed;
    struct Save
    {
        std::size_t order;
        std::function<void()> write;
    };
    std::deque<Save> queue;
    std::size_t added = 0;
    std::size_t capacity = 0;
    std::size_t running = 0;
    bool stopping = false;
    std::exception_ptr failure;
    std::size_t failedOrder = 0;
    std::vector<std::thread> workers;
};
