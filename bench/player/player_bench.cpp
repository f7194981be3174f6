// Playback, headless, of a 1280 x 720 30 fps Motion JPEG file with PCM sound, a 1920 x 1080
// 60 fps H.264 file and a 3840 x 2160 30 fps H.264 file (both with B-frames):
//  - time per frame tick spent decoding and drawing, as a fraction of the frame period, and
//    how much longer than its frames' own time the whole playback took (frames late);
//  - the player's decoding of every frame (decoder and the picture it draws) against
//    `ffmpeg -i FILE -f null -` on the same file, alternating ours and ffmpeg's, A B A B;
//  - drift between the sound's clock and the frame position at the end of each pass.

#include "player/audio_play.h"
#include "player/dcaviplayer.h"
#include "player/frame_timer.h"
#include "player/open_video.h"
#include "vfw/avifile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

struct BenchFile
{
    const char *name;
    const char *size;
    int rate;
    int seconds;
    const char *videoOptions;
    bool sound;
};

const BenchFile benchFiles[] = {
    {"mjpeg720p30", "1280x720", 30, 10, "-c:v mjpeg -q:v 3", true},
    {"h264_1080p60", "1920x1080", 60, 5,
     "-c:v libx264 -preset veryfast -crf 23 -bf 2 -pix_fmt yuv420p", false},
    {"h264_2160p30", "3840x2160", 30, 5,
     "-c:v libx264 -preset veryfast -crf 23 -bf 2 -pix_fmt yuv420p", false},
};

int frameCountOf(const BenchFile &file)
{
    return file.rate * file.seconds;
}

QString benchFile(const BenchFile &file)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QString(file.name) + ".avi");
    if (QFile::exists(path))
        return path;
    const QString source = QString("testsrc2=size=%1:rate=%2:duration=%3")
                               .arg(file.size)
                               .arg(file.rate)
                               .arg(file.seconds);
    QStringList arguments {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
    if (file.sound)
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(file.seconds)
                  << "-ac"
                  << "2"
                  << "-c:a"
                  << "pcm_s16le";
    arguments << QString(file.videoOptions).split(' ') << path;
    QProcess::execute("ffmpeg", arguments);
    return path;
}

double cpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Processor time of finished child processes, in seconds.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The one-minute load average, so each figure can be read against the machine's load.
double loadAverage()
{
    double load[1] {};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::vector<std::string> summaryLines;

// Times the handling of every frame tick of one player, and notes at the last frame of each
// pass how far the sound's clock is from the picture's.
class TickProbe : public QObject
{
public:
    explicit TickProbe(TDCAVIPlayer *player)
        : player(player)
    {
        player->installEventFilter(this);
    }
    QElapsedTimer sincePlay; // started by the caller as it starts playback
    double firstTickAtMs = -1; // when the first tick was handed to the player
    std::vector<double> tickMs;
    std::vector<double> tickCpuMs; // this thread's processor time: unaffected by other load
    std::vector<double> driftMs;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != FrameTickEventType || inside || !player->Active())
            return false;
        if (player->Position() == player->StopFrame()) {
            // The pass has shown frames StartFrame .. StopFrame - 1 of the sound's span.
            const double pictureMs
                = double(player->StopFrame() - player->StartFrame()) * player->FramePeriod();
            driftMs.push_back(double(player->AudioPlayer()->PlayedMilliseconds()) - pictureMs);
        }
        if (firstTickAtMs < 0)
            firstTickAtMs = double(sincePlay.nsecsElapsed()) / 1e6;
        inside = true;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuMs();
        QCoreApplication::sendEvent(watched, event);
        tickMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        tickCpuMs.push_back(threadCpuMs() - cpuBefore);
        inside = false;
        return true;
    }

private:
    TDCAVIPlayer *player;
    bool inside = false;
};

void BM_PlaybackTicks(benchmark::State &state, const BenchFile &file, int passes)
{
    const QString path = benchFile(file);
    for (auto _ : state) {
        QWidget window;
        auto *player = new TDCAVIPlayer(&window);
        player->SetTransparent(false);
        player->SetFileName(path);
        window.resize(player->size());
        window.show();
        QCoreApplication::processEvents();
        TickProbe probe(player);
        QEventLoop untilStopped;
        player->OnStop = [&](TDCAVIPlayer *) { untilStopped.quit(); };
        QElapsedTimer playing;
        playing.start();
        probe.sincePlay.start();
        const double processCpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        player->Play(0, frameCountOf(file) - 1, passes);
        untilStopped.exec();
        const double playedMs = double(playing.nsecsElapsed()) / 1e6;
        const double processCpuMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore;

        const double period = player->FramePeriod();
        double sum = 0, worst = 0;
        std::size_t worstTick = 0;
        for (std::size_t tick = 0; tick < probe.tickMs.size(); ++tick) {
            sum += probe.tickMs[tick];
            if (probe.tickMs[tick] > worst) {
                worst = probe.tickMs[tick];
                worstTick = tick + 1;
            }
        }
        state.counters["ticks"] = double(probe.tickMs.size());
        // Processor time of all threads (decoder threads included) per frame, spread over
        // this machine's cores: what a tick would take on a machine with nothing else to do.
        state.counters["idle_estimate_of_period"] = processCpuMs / double(probe.tickMs.size())
            / double(std::thread::hardware_concurrency()) / period;
        double cpuSum = 0, cpuWorst = 0;
        for (double ms : probe.tickCpuMs) {
            cpuSum += ms;
            cpuWorst = std::max(cpuWorst, ms);
        }
        state.counters["cpu_mean_of_period"] = cpuSum / double(probe.tickCpuMs.size()) / period;
        state.counters["cpu_worst_of_period"] = cpuWorst / period;
        state.counters["mean_of_period"] = sum / double(probe.tickMs.size()) / period;
        state.counters["worst_of_period"] = worst / period;
        state.counters["worst_tick"] = double(worstTick);
        // Ticks are never merged: a playback that cannot keep up takes longer than its frames.
        const double late = std::max(0.0, playedMs / period - double(probe.tickMs.size()));
        state.counters["frames_late"] = late;
        // How long after its due time the first tick reached the player: a late start shifts
        // every tick after it.
        const double firstLate = probe.firstTickAtMs / period - 1;
        state.counters["first_tick_late_of_period"] = firstLate;
        char line[240];
        std::snprintf(line, sizeof line,
                      "%s playback at load %.1f: mean tick %.2f, worst tick %.2f (tick %zu), "
                      "frames late %.2f, first tick late %.2f (of the %.0f ms period)",
                      file.name, loadAverage(), sum / double(probe.tickMs.size()) / period,
                      worst / period, worstTick, late, firstLate, period);
        summaryLines.push_back(line);
        for (std::size_t pass = 0; pass < probe.driftMs.size(); ++pass)
            state.counters["drift_ms_pass" + std::to_string(pass + 1)] = probe.driftMs[pass];
    }
}

// Every frame as the player decodes it: its frame decoder, then the picture it draws.
double playerDecodeSeconds(const QString &path, int frameCount)
{
    const std::unique_ptr<OpenVideo> video = OpenVideo::open(path);
    if (!video)
        return 0;
    QElapsedTimer clock;
    clock.start();
    for (int frame = 0; frame < frameCount; ++frame)
        benchmark::DoNotOptimize(video->frames().frame(frame));
    return double(clock.nsecsElapsed()) / 1e9;
}

double ffmpegDecodeSeconds(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QProcess::execute("ffmpeg",
                      {"-hide_banner", "-loglevel", "error", "-i", path, "-an", "-f", "null", "-"});
    return double(clock.nsecsElapsed()) / 1e9;
}

// Ours and ffmpeg's in turn, so a change of machine load hits both alike.
void BM_DecodeAgainstFfmpeg(benchmark::State &state, const BenchFile &file)
{
    const QString path = benchFile(file);
    vfw::AVIFileInit();
    double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        ours += playerDecodeSeconds(path, frameCountOf(file));
        oursCpu += (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / 1e3;
        const double childrenBefore = childrenCpuSeconds();
        theirs += ffmpegDecodeSeconds(path);
        theirsCpu += childrenCpuSeconds() - childrenBefore;
    }
    vfw::AVIFileExit();
    const double ratio = ours / theirs;
    // Processor time is much less disturbed by other load than wall time.
    state.counters["cpu_ratio"] = oursCpu / theirsCpu;
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["ffmpeg_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = ratio;
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s: player decoding / ffmpeg decoding = %.2fx wall, %.2fx processor time, "
                  "load %.1f",
                  file.name, ratio, oursCpu / theirsCpu, loadAverage());
    summaryLines.push_back(line);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const BenchFile &mjpeg = benchFiles[0];
    benchmark::RegisterBenchmark("PlaybackTicks/mjpeg720p30/2passes", BM_PlaybackTicks, mjpeg, 2)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    for (const BenchFile &file : benchFiles) {
        if (&file != &mjpeg)
            benchmark::RegisterBenchmark(("PlaybackTicks/" + std::string(file.name)).c_str(),
                                         BM_PlaybackTicks, file, 1)
                ->Iterations(1)
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark(("DecodeAgainstFfmpeg/" + std::string(file.name)).c_str(),
                                     BM_DecodeAgainstFfmpeg, file)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string &line : summaryLines)
        std::printf("%s\n", line.c_str());
    std::printf("goals: 1080p H.264 decoding at most 1.10x; 1080p60 ticks mean under 0.5 and "
                "worst under 1.0 of the period; 2160p30 no frame late\n");
    return 0;
}
