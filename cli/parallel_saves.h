#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs the writing of extracted pictures on every core while the next frames are decoded.
// At most a few pictures wait, so memory stays bounded. The first failure is kept and
// rethrown by finish() (or by the next add()); the writes already queued still run.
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
    void rethrowFailure();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    std::size_t capacity = 0;
    std::size_t running = 0;
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::thread> workers;
};
