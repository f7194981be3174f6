#include "fx/effects/row_bands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Wide enough that every picture below is split across threads.
constexpr int kSplitWidth = 4096;

// Lets a band wait until `count` distinct threads are inside bands at once, which only
// happens when the pool really hands bands to that many threads. The wait is bounded so a
// pool that never helps fails the test instead of hanging it.
class BandRendezvous
{
public:
    explicit BandRendezvous(std::size_t count)
        : count_(count)
    { }

    bool arrive()
    {
        std::unique_lock lock(lock_);
        threads_.insert(std::this_thread::get_id());
        arrived_.notify_all();
        return arrived_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return threads_.size() >= count_; });
    }

    std::size_t threadCount()
    {
        const std::lock_guard lock(lock_);
        return threads_.size();
    }

private:
    std::size_t count_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::set<std::thread::id> threads_;
};

class RowBandsTest : public ::testing::Test
{
protected:
    void TearDown() override { fx::setRowThreads(0); }
};

// Each row once, whatever the split: inline, one thread, more threads than cores, fewer rows
// than threads, a height that does not divide into bands.
TEST_F(RowBandsTest, VisitsEveryRowOnce)
{
    struct Case
    {
        int threads, width, height;
    };
    for (const Case c : {Case {1, kSplitWidth, 100}, Case {2, 10, 10}, Case {2, kSplitWidth, 1},
                         Case {2, kSplitWidth, 3}, Case {2, kSplitWidth, 1081},
                         Case {3, kSplitWidth, 2}, Case {3, kSplitWidth, 997}}) {
        fx::setRowThreads(c.threads);
        std::vector<std::atomic<int>> visits(c.height);
        fx::forEachRowBand(c.width, c.height, [&](int first, int end) {
            ASSERT_LT(first, end);
            for (int y = first; y < end; ++y)
                ++visits[y];
        });
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(visits[y], 1)
                << c.threads << " threads, " << c.width << "x" << c.height << ", row " << y;
    }
}

// Each column once, every inner edge on a multiple of 64 pixels, bands at least 192 wide.
TEST_F(RowBandsTest, ColumnBandsCoverEveryColumnOnce)
{
    fx::setRowThreads(2);
    for (const int width : {1, 255, 511, 700, 1920, 4001}) {
        std::vector<std::atomic<int>> visits(width);
        std::atomic<bool> edgesAligned = true;
        fx::forEachColumnBand(width, 1080, [&](int first, int end) {
            if (first % 64 != 0 || (end != width && end % 64 != 0)
                || (width > 256 && end - first < 192))
                edgesAligned = false;
            for (int x = first; x < end; ++x)
                ++visits[x];
        });
        EXPECT_TRUE(edgesAligned) << width;
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(visits[x], 1) << "width " << width << ", column " << x;
    }
}

TEST_F(RowBandsTest, NothingToDoForNoRows)
{
    fx::setRowThreads(2);
    bool called = false;
    fx::forEachRowBand(kSplitWidth, 0, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
}

// A new count holds from the next call: up, down to one (every band on the caller), up again.
TEST_F(RowBandsTest, ThreadCountTakesEffectOnTheNextCall)
{
    for (int threads : {3, 1, 2}) {
        fx::setRowThreads(threads);
        BandRendezvous rendezvous(threads);
        std::atomic<bool> together = true;
        fx::forEachRowBand(kSplitWidth, 64, [&](int, int) {
            if (!rendezvous.arrive())
                together = false;
        });
        EXPECT_TRUE(together) << threads;
        EXPECT_EQ(rendezvous.threadCount(), static_cast<std::size_t>(threads));
    }
}

// Every band throws: the caller gets one of them, and no thread starts a band after its own
// band threw.
TEST_F(RowBandsTest, RethrowsTheFirstFailureAndSkipsTheRest)
{
    for (int threads : {1, 2}) {
        fx::setRowThreads(threads);
        std::atomic<int> started = 0;
        EXPECT_THROW(fx::forEachRowBand(kSplitWidth, 64,
                                        [&](int first, int) {
                                            ++started;
                                            throw std::runtime_error(std::to_string(first));
                                        }),
                     std::runtime_error);
        EXPECT_LE(started, threads);
    }
    // The pool still works after a failure.
    std::atomic<int> rows = 0;
    fx::forEachRowBand(kSplitWidth, 64, [&](int first, int end) { rows += end - first; });
    EXPECT_EQ(rows, 64);
}

TEST_F(RowBandsTest, CancelledBeforeTheCallRunsNoBand)
{
    for (int threads : {1, 2}) {
        fx::setRowThreads(threads);
        const std::atomic<bool> cancel = true;
        const fx::CancelScope scope(cancel);
        bool called = false;
        EXPECT_THROW(fx::forEachRowBand(kSplitWidth, 64, [&](int, int) { called = true; }),
                     fx::RenderCancelled);
        EXPECT_FALSE(called) << threads;
    }
}

// A worker sees the caller's flag: throwIfCancelled in a band on a worker stops the render,
// and the flag does not stay with the worker once the call is over.
TEST_F(RowBandsTest, WorkersHonourTheCallersCancellation)
{
    fx::setRowThreads(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> cancel = false;
    std::atomic<int> bandsAfterCancel = 0;
    {
        const fx::CancelScope scope(cancel);
        BandRendezvous rendezvous(2);
        EXPECT_THROW(fx::forEachRowBand(kSplitWidth, 64,
                                        [&](int, int) {
                                            if (cancel)
                                                ++bandsAfterCancel;
                                            ASSERT_TRUE(rendezvous.arrive());
                                            if (std::this_thread::get_id() != caller) {
                                                cancel = true;
                                                fx::throwIfCancelled();
                                                ADD_FAILURE() << "the worker ignored the flag";
                                            }
                                        }),
                     fx::RenderCancelled);
    }
    // Bands already running finish; at most the caller's next one was taken before the flag.
    EXPECT_LE(bandsAfterCancel, 1);

    BandRendezvous rendezvous(2);
    EXPECT_NO_THROW(fx::forEachRowBand(kSplitWidth, 64, [&](int, int) {
        ASSERT_TRUE(rendezvous.arrive());
        fx::throwIfCancelled();
    }));
}

int rowBandsTestNiceness()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// The dialog renders on a thread below the window's: the helpers of each caller run at that
// caller's niceness, whichever caller started them.
TEST_F(RowBandsTest, HelpersRunAtTheCallersNiceness)
{
    const int base = rowBandsTestNiceness();
    if (base >= 19)
        GTEST_SKIP() << "no lower niceness to try";
    fx::setRowThreads(2);
    const auto nicenessesInBands = [] {
        BandRendezvous rendezvous(2);
        std::mutex lock;
        std::set<int> seen;
        fx::forEachRowBand(kSplitWidth, 64, [&](int, int) {
            ASSERT_TRUE(rendezvous.arrive());
            const std::lock_guard guard(lock);
            seen.insert(rowBandsTestNiceness());
        });
        return seen;
    };
    const int lowered = std::min(base + 5, 19);
    for (int round = 0; round < 2; ++round) {
        std::set<int> seenLowered;
        std::thread([&] {
            ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), lowered), 0);
            seenLowered = nicenessesInBands();
        }).join();
        EXPECT_EQ(seenLowered, std::set<int> {lowered});
        EXPECT_EQ(nicenessesInBands(), std::set<int> {base});
    }
}

// A band that splits its own work runs the inner call inline: one band, on its own thread.
TEST_F(RowBandsTest, NestedCallRunsInline)
{
    fx::setRowThreads(2);
    std::vector<std::atomic<int>> visits(64);
    std::atomic<bool> inline_ = true;
    fx::forEachRowBand(kSplitWidth, 64, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::thread::id outer = std::this_thread::get_id();
            fx::forEachRowBand(kSplitWidth, 32, [&](int innerFirst, int innerEnd) {
                if (std::this_thread::get_id() != outer || innerFirst != 0 || innerEnd != 32)
                    inline_ = false;
            });
            ++visits[y];
        }
    });
    EXPECT_TRUE(inline_);
    for (std::size_t y = 0; y < visits.size(); ++y)
        ASSERT_EQ(visits[y], 1) << y;
}

// Renders on several threads at once (the dialog's worker beside the command line), each
// with its own body, rows and cancellation flag.
TEST_F(RowBandsTest, CallersOnSeveralThreadsAtOnce)
{
    fx::setRowThreads(2);
    constexpr int kCallers = 4;
    constexpr int kCalls = 200;
    constexpr int kHeight = 97;
    std::vector<int> wrongRows(kCallers, 0);
    std::vector<int> cancelledCalls(kCallers, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            std::atomic<bool> cancel = false;
            const fx::CancelScope scope(cancel);
            std::vector<int> rows(kHeight);
            for (int call = 0; call < kCalls; ++call) {
                // Odd callers call off every third render from inside it.
                const bool cancelling = c % 2 == 1 && call % 3 == 0;
                cancel = false;
                try {
                    fx::forEachRowBand(kSplitWidth, kHeight, [&](int first, int end) {
                        if (cancelling)
                            cancel = true;
                        for (int y = first; y < end; ++y)
                            rows[y] = call;
                    });
                } catch (const fx::RenderCancelled &) {
                    ++cancelledCalls[c];
                    continue;
                }
                for (int y = 0; y < kHeight; ++y)
                    wrongRows[c] += rows[y] != call;
            }
        });
    for (std::thread &caller : callers)
        caller.join();
    for (int c = 0; c < kCallers; ++c) {
        EXPECT_EQ(wrongRows[c], 0) << "caller " << c;
        EXPECT_EQ(cancelledCalls[c], c % 2 == 1 ? (kCalls + 2) / 3 : 0) << "caller " << c;
    }
}

} // namespace
