#include "fx/effect_table.h"
#include "fx/effects/row_bands.h"
#include "imaging/row_view.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <string>

// Every entry of the effects list at its start position (the extra bar in the middle of its
// range), on a small and a full-HD picture, on one thread and on every core: the table that
// a change to the kernels is measured by, level against level (PICTOREEL_SIMD) and build
// against build.
namespace {

QImage detailedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    unsigned seed = 7;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *px = picture.scanLine(y);
        for (int x = 0; x < width; ++x, px += 3) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>(seed >> 28);
            px[0] = static_cast<std::uint8_t>((x * 255 / width + grain) & 0xff);
            px[1] = static_cast<std::uint8_t>((y * 255 / height + grain) & 0xff);
            px[2] = static_cast<std::uint8_t>(((x + y) / 12 + grain * 3) & 0xff);
        }
    }
    return picture;
}

void runEntry(benchmark::State &state, const fx::EffectEntry *entry, int width, int height,
              int threads)
{
    QImage source = detailedPicture(width, height);
    QImage map = source.copy();
    QImage working = source.copy();
    QImage target = source.copy();
    const fx::Pictures views {imaging::rowView(source), imaging::rowView(map),
                              imaging::rowView(working), imaging::rowView(target)};
    fx::setRowThreads(threads);
    const int extra = (entry->extraMin + entry->extraMax) / 2;
    for (auto _ : state) {
        entry->routine(views, entry->sliderStart, extra);
        benchmark::ClobberMemory();
    }
    fx::setRowThreads(0);
    state.SetBytesProcessed(state.iterations() * width * height * 3);
}

const bool kRegistered = [] {
    const struct
    {
        int width;
        int height;
    } sizes[] = {{640, 360}, {1920, 1080}};
    for (const fx::EffectEntry &entry : fx::effectTable) {
        std::string name = entry.text;
        for (char &c : name)
            if (c == ' ')
                c = '_';
        for (const auto &size : sizes)
            for (const int threads : {1, 0})
                benchmark::RegisterBenchmark((name + "/" + std::to_string(size.width) + "x"
                                              + std::to_string(size.height)
                                              + (threads ? "/one" : "/all"))
                                                 .c_str(),
                                             runEntry, &entry, size.width, size.height, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
