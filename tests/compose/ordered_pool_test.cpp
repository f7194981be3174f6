/*
 * Checks that a pool of workers hands results out in job order, keeps to its limits on workers and
 * bytes, and passes a job's error on to the caller. Jobs makes work of uneven length and records
 * how many jobs ran at once; each test drains the pool through next() until it returns false or
 * throws.
 */
#include "compose/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using Pool = compose::OrderedPool<std::vector<int>>;

// Jobs that finish out of order: later ones are quicker. Each result holds `bytes` bytes.
struct Jobs
{
    std::size_t bytes = 1000;
    std::atomic<int> running {0};
    std::atomic<int> mostRunning {0};
    // No job has the index -1, so by default none fails.
    int failAt = -1;

    // The work keeps a pointer to this object, so Jobs must be declared before the Pool that uses
    // it and outlive it.
    Pool::Work work()
    {
        return [this](int index, std::vector<int> &result, const Pool::Holding &holding) {
            const int now = ++running;
            int most = mostRunning.load();
            // Raises the maximum without a lock. A failed exchange reloads `most`, and the loop
            // ends once another worker has stored a value at least as high.
            while (now > most && !mostRunning.compare_exchange_weak(most, now)) { }
            holding(bytes);
            // Jobs 0 to 4 sleep 0, 400, 800, 200 and 600 microseconds, so job 3 can overtake job
            // 2.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * ((index * 7) % 5)));
            result.assign(bytes / sizeof(int), index);
            // Counted down before the throw, so a failing job does not stay in the count.
            --running;
            if (index == failAt)
                throw std::runtime_error("job " + std::to_string(index) + " failed");
        };
    }
};

std::size_t resultBytes(const std::vector<int> &result)
{
    return result.size() * sizeof(int);
}

} // namespace

TEST(OrderedPoolTest, ResultsComeInJobOrderWhateverOrderTheyFinishIn)
{
    for (const int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        Jobs jobs;
        // Forty jobs of 1000 bytes stay far below this budget, which leaves the number of workers
        // as the only limit.
        Pool pool(40, workers, std::size_t(1) << 30, jobs.work(), resultBytes);
        std::vector<int> result;
        int expected = 0;
        while (pool.next(result)) {
            ASSERT_FALSE(result.empty());
            EXPECT_EQ(result.front(), expected);
            ++expected;
        }
        EXPECT_EQ(expected, 40);
        EXPECT_LE(jobs.mostRunning.load(), workers);
    }
}

TEST(OrderedPoolTest, BudgetLimitsTheJobsInFlightButOneAlwaysRuns)
{
    struct Row
    {
        std::size_t budget;
        int mostRunning; // at most
    };
    // Each job holds 1000 bytes while it runs and its result 1000 more while it waits.
    for (const Row row : {Row {3000, 3}, Row {1500, 1}, Row {10, 1}}) {
        SCOPED_TRACE(row.budget);
        Jobs jobs;
        // With a budget of 10 bytes no job fits, yet all 30 results must still arrive, one job at
        // a time.
        Pool pool(30, 8, row.budget, jobs.work(), resultBytes);
        std::vector<int> result;
        int taken = 0;
        while (pool.next(result))
            EXPECT_EQ(result.front(), taken++);
        EXPECT_EQ(taken, 30);
        EXPECT_LE(jobs.mostRunning.load(), row.mostRunning);
    }
}

TEST(OrderedPoolTest, AFailedJobStopsThePoolAndItsErrorReachesTheCaller)
{
    Jobs jobs;
    jobs.failAt = 5;
    Pool pool(50, 4, std::size_t(1) << 30, jobs.work(), resultBytes);
    std::vector<int> result;
    int taken = 0;
    try {
        while (pool.next(result))
            ++taken;
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "job 5 failed");
    }
    // Only results 0 to 4 come before the failed job. Fewer may be taken, as the error can arrive
    // before they are all handed out.
    EXPECT_LE(taken, 5);
}

TEST(OrderedPoolTest, NoJobsEndsAtOnce)
{
    Jobs jobs;
    Pool pool(0, 4, 1000, jobs.work(), resultBytes);
    std::vector<int> result;
    EXPECT_FALSE(pool.next(result));
}
