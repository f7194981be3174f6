#include "fx/effects/row_bands.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace fx {

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kSmallestSplitPicture = 64 * 1024;
constexpr int kBandsPerThread = 8;

std::atomic<int> configuredThreads {0};
thread_local const std::atomic<bool> *renderCancelled = nullptr;

bool cancelled(const std::atomic<bool> *flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

} // namespace

void setRowThreads(int count)
{
    configuredThreads = std::max(count, 0);
}

int rowThreads()
{
    const int configured = configuredThreads;
    if (configured > 0)
        return configured;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

CancelScope::CancelScope(const std::atomic<bool> &cancelled)
    : previous_(renderCancelled)
{
    renderCancelled = &cancelled;
}

CancelScope::~CancelScope()
{
    renderCancelled = previous_;
}

void throwIfCancelled()
{
    if (cancelled(renderCancelled))
        throw RenderCancelled();
}

void forEachRowBand(int width, int height, const std::function<void(int, int)> &body)
{
    if (height <= 0)
        return;
    const std::atomic<bool> *flag = renderCancelled;
    const int threads = std::min(rowThreads(), height);
    if (threads == 1 || static_cast<std::int64_t>(width) * height < kSmallestSplitPicture) {
        throwIfCancelled();
        body(0, height);
        return;
    }

    const int bandCount = std::min(height, threads * kBandsPerThread);
    std::atomic<int> nextBand {0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (int band = nextBand++; band < bandCount && !cancelled(flag); band = nextBand++)
                body(static_cast<int>(static_cast<std::int64_t>(height) * band / bandCount),
                     static_cast<int>(static_cast<std::int64_t>(height) * (band + 1) / bandCount));
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            nextBand = bandCount;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    throwIfCancelled();
}

} // namespace fx
