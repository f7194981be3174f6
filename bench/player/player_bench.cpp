// Playback of a 1280 x 720, 30 fps Motion JPEG file with PCM sound, headless:
//  - time per frame tick spent decoding and drawing, as a fraction of the frame period;
//  - our decoding of every frame against `ffmpeg -i FILE -f null -` on the same file;
//  - drift between the sound's clock and the frame position at the end of each pass.

#include "player/audio_play.h"
#include "player/dcaviplayer.h"
#include "player/frame_timer.h"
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
#include <ctime>
#include <vector>

namespace {

constexpr int frameCount = 300;

QString benchFile()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath("hd.avi");
    if (!QFile::exists(path)) {
        QProcess::execute("ffmpeg",
                          {"-hide_banner",
                           "-loglevel",
                           "error",
                           "-y",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc=size=1280x720:rate=30:duration=10",
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=frequency=440:sample_rate=44100:duration=10",
                           "-ac",
                           "2",
                           "-c:v",
                           "mjpeg",
                           "-q:v",
                           "3",
                           "-c:a",
                           "pcm_s16le",
                           path});
    }
    return path;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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
                = double(player->StopFrame() - player->StartFrame()) * 1000.0 / 30.0;
            driftMs.push_back(double(player->AudioPlayer()->PlayedMilliseconds()) - pictureMs);
        }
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

double ourDecodeSeconds = 0;
double ffmpegDecodeSeconds = 0;

void BM_PlaybackTicks(benchmark::State &state)
{
    const QString file = benchFile();
    for (auto _ : state) {
        QWidget window;
        auto *player = new TDCAVIPlayer(&window);
        player->SetTransparent(false);
        player->SetFileName(file);
        window.resize(player->size());
        window.show();
        QCoreApplication::processEvents();
        TickProbe probe(player);
        QEventLoop untilStopped;
        player->OnStop = [&](TDCAVIPlayer *) { untilStopped.quit(); };
        player->Play(0, frameCount - 1, int(state.range(0)));
        untilStopped.exec();

        const double period = player->FramePeriod();
        double sum = 0, worst = 0;
        for (double ms : probe.tickMs) {
            sum += ms;
            worst = std::max(worst, ms);
        }
        state.counters["ticks"] = double(probe.tickMs.size());
        double cpuSum = 0, cpuWorst = 0;
        for (double ms : probe.tickCpuMs) {
            cpuSum += ms;
            cpuWorst = std::max(cpuWorst, ms);
        }
        state.counters["cpu_mean_of_period"] = cpuSum / double(probe.tickCpuMs.size()) / period;
        state.counters["cpu_worst_of_period"] = cpuWorst / period;
        state.counters["mean_of_period"] = sum / double(probe.tickMs.size()) / period;
        state.counters["worst_of_period"] = worst / period;
        for (std::size_t pass = 0; pass < probe.driftMs.size(); ++pass)
            state.counters["drift_ms_pass" + std::to_string(pass + 1)] = probe.driftMs[pass];
    }
}
BENCHMARK(BM_PlaybackTicks)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Every frame through the AVI services' frame decoder, as the player asks for them.
void BM_OurDecode(benchmark::State &state)
{
    const QByteArray name = QFile::encodeName(benchFile());
    vfw::AVIFileInit();
    vfw::PAVIFILE aviFile = nullptr;
    vfw::PAVISTREAM video = nullptr;
    if (vfw::AVIFileOpen(&aviFile, name.constData(), vfw::OF_READ, nullptr) != vfw::AVIERR_OK
        || vfw::AVIFileGetStream(aviFile, &video, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK) {
        state.SkipWithError("cannot open the file");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        vfw::PGETFRAME decoder = vfw::AVIStreamGetFrameOpen(video, nullptr);
        for (int frame = 0; frame < frameCount; ++frame)
            benchmark::DoNotOptimize(vfw::AVIStreamGetFrame(decoder, frame));
        vfw::AVIStreamGetFrameClose(decoder);
        ourDecodeSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
    vfw::AVIStreamRelease(video);
    vfw::AVIFileRelease(aviFile);
    vfw::AVIFileExit();
}
BENCHMARK(BM_OurDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegDecode(benchmark::State &state)
{
    const QString file = benchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess::execute(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", file, "-an", "-f", "null", "-"});
        ffmpegDecodeSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
}
BENCHMARK(BM_FfmpegDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ourDecodeSeconds > 0 && ffmpegDecodeSeconds > 0)
        std::printf("decode ratio (ours / ffmpeg, last run each): %.2f\n",
                    ourDecodeSeconds / ffmpegDecodeSeconds);
    return 0;
}
