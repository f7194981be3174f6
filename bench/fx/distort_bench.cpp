// Every distortion and pattern entry on a 1920 x 1080 picture, timed against a memcpy of
// the same picture in the same run; prints the ratios after the usual table.

#include "fx/effect_table.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photo-like picture: smooth gradients with a little texture, so that brightness-driven
// effects ("map", "plasma") see every shade.
QImage benchPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_BGR888);
    for (int y = 0; y < kHeight; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = static_cast<uchar>((x * 255 / kWidth + (x * y) % 17) & 0xFF);
            row[3 * x + 1] = static_cast<uchar>((y * 255 / kHeight + (x ^ y) % 13) & 0xFF);
            row[3 * x + 2] = static_cast<uchar>(((x + y) * 255 / (kWidth + kHeight)) & 0xFF);
        }
    }
    return picture;
}

const QImage &base()
{
    static const QImage picture = benchPicture();
    return picture;
}

void memcpyPicture(benchmark::State &state)
{
    const QImage &from = base();
    QImage to(kWidth, kHeight, QImage::Format_BGR888);
    for (auto _ : state) {
        std::memcpy(to.bits(), from.constBits(), from.sizeInBytes());
        benchmark::ClobberMemory();
    }
}

// The dialog's pictures for one render; working and target are refilled outside the timing.
void runEntry(benchmark::State &state, int index, int s, int e)
{
    const fx::EffectEntry &entry = fx::effectTable[index];
    QImage source = base().copy();
    QImage map = base().copy();
    QImage working = base().copy();
    QImage target(kWidth, kHeight, QImage::Format_BGR888);
    const fx::Pictures pictures {imaging::rowView(source), imaging::rowView(map),
                                 imaging::rowView(working), imaging::rowView(target)};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(working.bits(), base().constBits(), base().sizeInBytes());
        target.fill(Qt::white);
        state.ResumeTiming();
        entry.routine(pictures, s, e);
        benchmark::ClobberMemory();
    }
}

// Collects the processor time per iteration of every run, then prints each as a multiple of
// memcpy. Processor time, not wall time: on a busy machine a long run is interrupted far
// more often than the short memcpy, which would skew the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                names_.push_back(run.benchmark_name());
                seconds_[run.benchmark_name()] = run.cpu_accumulated_time / run.iterations;
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto memcpyTime = seconds_.find("memcpy");
        if (memcpyTime == seconds_.end())
            return;
        std::printf("\n%-40s %10s %8s\n", "routine (1920 x 1080)", "cpu ms", "x memcpy");
        for (const std::string &name : names_)
            std::printf("%-40s %10.3f %8.1f\n", name.c_str(), seconds_[name] * 1e3,
                        seconds_[name] / memcpyTime->second);
    }

private:
    std::vector<std::string> names_;
    std::map<std::string, double> seconds_;
};

const char *const kEntries[] = {
    "fisheye",           "wave",         "wave extra",      "wave inference", "wings",
    "wings down",        "wings up",     "wings fold",      "wings touche",   "wings flyer",
    "wings flipover",    "wings wavy",   "squeezehor",      "squeezetop",     "squeezebottom",
    "squeezediamond",    "squeezewaste", "squeezeround",    "squeezeround2",  "splitround",
    "splitwaste",        "shear",        "plasma",          "mandelbrot",     "julia",
    "triangles",         "ripple tooth", "ripple triangle", "ripple random",  "texturize tile",
    "texturize overlap", "map",          "squeezeVert",
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("memcpy", memcpyPicture)->Unit(benchmark::kMillisecond);
    for (const char *text : kEntries) {
        const int index = fx::findEffect(text);
        const fx::EffectEntry &entry = fx::effectTable[index];
        // The start position, and the slider's far end with the extra bar at its middle.
        const int startExtra = entry.extraMin > 1 ? entry.extraMin : 1;
        const int farExtra = (entry.extraMin + entry.extraMax) / 2;
        for (const auto &[s, e] :
             {std::pair {entry.sliderStart, startExtra}, std::pair {entry.sliderMax, farExtra}}) {
            const std::string name
                = std::string(text) + " s=" + std::to_string(s) + " e=" + std::to_string(e);
            benchmark::RegisterBenchmark(name.c_str(), runEntry, index, s, e)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
