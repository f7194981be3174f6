#include "fx/effects/row_bands.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fx {

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kSmallestSplitPicture = 64 * 1024;
constexpr int kBandsPerThread = 8;

std::atomic<int> configuredThreads {0};
thread_local const std::atomic<bool> *renderCancelled = nullptr;
// Set while this thread runs a band: a forEachRowBand inside one runs inline.
thread_local bool insideBand = false;

bool cancelled(const std::atomic<bool> *flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

// Linux keeps a niceness per thread: the dialog renders below the window's own thread.
int threadNiceness()
{
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? niceness : 0;
}

// One call of forEachRowBand: the caller runs bands itself, and pool workers that are free
// join in until `helpersWanted` of them have.
struct BandJob
{
    BandJob(const std::function<void(int, int)> &body, int height, int threads)
        : body(body)
        , height(height)
        , bandCount(std::min(height, threads * kBandsPerThread))
        , cancelFlag(renderCancelled)
        , helpersWanted(threads - 1)
        , niceness(threadNiceness())
    { }

    const std::function<void(int, int)> &body;
    const int height;
    const int bandCount;
    const std::atomic<bool> *const cancelFlag;
    const int helpersWanted;
    const int niceness;
    int helpersRunning = 0; // guarded by the pool's lock
    std::atomic<int> nextBand {0};
    std::mutex failureLock;
    std::exception_ptr failure;

    bool wantsHelper() const
    {
        return helpersRunning < helpersWanted
            && nextBand.load(std::memory_order_relaxed) < bandCount;
    }

    void runBands()
    {
        const std::atomic<bool> *outerFlag = renderCancelled;
        renderCancelled = cancelFlag; // a worker honours the caller's cancellation
        insideBand = true;
        try {
            for (int band = nextBand++; band < bandCount && !cancelled(cancelFlag);
                 band = nextBand++)
                body(static_cast<int>(static_cast<std::int64_t>(height) * band / bandCount),
                     static_cast<int>(static_cast<std::int64_t>(height) * (band + 1) / bandCount));
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            nextBand = bandCount;
        }
        insideBand = false;
        renderCancelled = outerFlag;
    }
};

// Worker threads kept between calls: starting threads on every call cost tens of
// microseconds, and under load a new helper started so late that the caller did most bands.
// Several callers may have jobs open at once; a worker takes the oldest that wants help.
// A worker is started by a caller and keeps its niceness, and helps only callers of that
// niceness: a render lowered below the window is not raised, nor the window's work lowered.
class BandPool
{
public:
    void open(BandJob &job)
    {
        const std::lock_guard lock(lock_);
        try {
            for (int &workers = workerCounts_[job.niceness]; workers < job.helpersWanted; ++workers)
                std::thread(&BandPool::work, this, job.niceness).detach();
        } catch (const std::system_error &) {
            // Out of threads: the bands still all run, on the workers there are.
        }
        jobs_.push_back(&job);
        jobPosted_.notify_all();
    }

    // Once this returns no worker touches the job any more.
    void close(BandJob &job)
    {
        std::unique_lock lock(lock_);
        jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
        helperLeft_.wait(lock, [&] { return job.helpersRunning == 0; });
    }

private:
    BandJob *jobWantingHelp(int niceness) const
    {
        for (BandJob *job : jobs_)
            if (job->niceness == niceness && job->wantsHelper())
                return job;
        return nullptr;
    }

    void work(int niceness)
    {
        std::unique_lock lock(lock_);
        for (;;) {
            BandJob *job = nullptr;
            jobPosted_.wait(lock, [&] { return (job = jobWantingHelp(niceness)) != nullptr; });
            ++job->helpersRunning;
            lock.unlock();
            job->runBands();
            lock.lock();
            if (--job->helpersRunning == 0)
                helperLeft_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable jobPosted_;
    std::condition_variable helperLeft_;
    std::vector<BandJob *> jobs_;
    std::map<int, int> workerCounts_; // by niceness
};

// Never destroyed: its workers wait on it for as long as the process lives, and the process
// ends without joining them (a static destructor would wait on a worker whose caller may
// be the one exiting).
BandPool &bandPool()
{
    static BandPool *pool = new BandPool;
    return *pool;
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
    const int threads = std::min(rowThreads(), height);
    if (threads == 1 || insideBand
        || static_cast<std::int64_t>(width) * height < kSmallestSplitPicture) {
        throwIfCancelled();
        body(0, height);
        return;
    }

    BandJob job(body, height, threads);
    BandPool &pool = bandPool();
    pool.open(job);
    job.runBands();
    pool.close(job);
    if (job.failure)
        std::rethrow_exception(job.failure);
    throwIfCancelled();
}

} // namespace fx
