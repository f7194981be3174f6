/*
 * Runs preview renders on one worker thread that sleeps on a condition variable until a request or
 * the stop flag appears. The calling side and the worker share the waiting request, the finished
 * outcome and the serial numbers, and touch them under one lock. Each request or abandon raises
 * the newest serial, and the worker publishes an outcome only if its own serial still equals it
 * after the render.
 */
#include "fx/effects_dialog_renderer.h"

#include "fx/effects/row_bands.h"
#include "imaging/random.h"

#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace fx {

// worker_ is the last member declared, so the thread starts only after the lock, the flags and the
// picture it uses have been constructed.
PreviewRenderer::PreviewRenderer(const QImage &incoming, QObject *parent)
    : QObject(parent)
    , render_(incoming)
    , worker_([this] { work(); })
{ }

PreviewRenderer::~PreviewRenderer()
{
    {
        const std::lock_guard lock(lock_);
        // Set under the lock, so the worker cannot miss it between testing its wait condition and
        // falling asleep.
        stopping_ = true;
        waiting_.reset();
        cancelRunning_ = true;
    }
    changed_.notify_all();
    // A std::thread destroyed while still joinable ends the program, and the worker uses members
    // that are about to go.
    worker_.join();
}

void PreviewRenderer::request(const Request &request)
{
    {
        const std::lock_guard lock(lock_);
        waiting_ = request;
        // If serial 7 is running when this makes 8, the worker later compares 7 with 8 and drops
        // that result.
        waitingSerial_ = ++newest_;
        finished_.reset();
        cancelRunning_ = true;
    }
    changed_.notify_all();
}

void PreviewRenderer::abandon()
{
    const std::lock_guard lock(lock_);
    // Raised without a new waiting request, so a render that completes despite the cancel flag
    // still counts as outdated.
    ++newest_;
    waiting_.reset();
    finished_.reset();
    cancelRunning_ = true;
}

std::optional<PreviewRenderer::Outcome> PreviewRenderer::takeFinished()
{
    const std::lock_guard lock(lock_);
    // Emptying the slot hands each outcome out once; a finished signal that arrives after the
    // outcome was taken finds nothing.
    return std::exchange(finished_, std::nullopt);
}

void PreviewRenderer::waitUntilIdle()
{
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return !waiting_ && !running_; });
}

void PreviewRenderer::work()
{
    // Below the window's own thread (and the row threads it starts inherit this), so the
    // window answers input at once even while both cores render.
    constexpr int kNiceness = 5;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
    std::unique_lock lock(lock_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        const Request request = *std::exchange(waiting_, std::nullopt);
        const std::uint64_t serial = waitingSerial_;
        running_ = true;
        // Cleared in the same hold of the lock that takes the request, so a cancellation made
        // after that is not wiped out.
        cancelRunning_ = false;
        lock.unlock();

        Outcome outcome {request, {}, {}, request.randomSeed};
        bool cancelled = false;
        try {
            const CancelScope scope(cancelRunning_);
            imaging::RandomGenerator random;
            random.setSeed(request.randomSeed);
            outcome.picture = render_.render(request.index, request.s, request.e, random);
            outcome.randomSeedAfter = random.seed();
            // QImage reports a failed allocation with a null picture rather than an error.
            if (outcome.picture.isNull() && !render_.base().isNull())
                outcome.error = "Out of memory";
        } catch (const RenderCancelled &) {
            cancelled = true;
        } catch (const std::exception &error) {
            outcome.error = QString::fromUtf8(error.what());
        }

        lock.lock();
        // running_ falls and finished_ is filled in one hold of the lock, so a waiter that sees
        // the worker idle also finds the outcome.
        running_ = false;
        const bool current = !cancelled && serial == newest_;
        if (current)
            finished_ = std::move(outcome);
        lock.unlock();
        changed_.notify_all();
        if (current)
            emit finished();
        lock.lock();
    }
}

} // namespace fx
