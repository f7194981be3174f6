#include "imaging/depth.h"
#include "imaging/dib.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

// Each routine on a 1920 x 1080 24-bit picture, next to a plain memcpy of the same bytes:
// compare each time with BM_Memcpy of the same run.

namespace {

// Gradients with fine texture, so neighbouring pixels fall into different colour cells.
const QImage &fullHdPicture()
{
    static const QImage picture = [] {
        QImage p(1920, 1080, QImage::Format_BGR888);
        for (int y = 0; y < p.height(); ++y) {
            std::uint8_t *row = p.scanLine(y);
            for (int x = 0; x < p.width(); ++x) {
                row[3 * x] = static_cast<std::uint8_t>(x * 255 / 1919);
                row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / 1079);
                row[3 * x + 2] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (x * y >> 6));
            }
        }
        return p;
    }();
    return picture;
}

void BM_Memcpy(benchmark::State &state)
{
    const QImage &picture = fullHdPicture();
    const size_t bytes = size_t(picture.sizeInBytes());
    std::vector<std::uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.constBits(), bytes);
        benchmark::ClobberMemory();
    }
}

void BM_ConvertTo8Bits(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::convertToDepth(fullHdPicture(), 8));
}

void BM_ConvertTo1Bit(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::convertToDepth(fullHdPicture(), 1));
}

void BM_PackFrame24(benchmark::State &state)
{
    const QImage &picture = fullHdPicture();
    const auto sizes = imaging::GetFrameSizes(picture, 24);
    std::vector<std::uint8_t> header(size_t(sizes.headerBlockSize)), image(size_t(sizes.imageSize));
    for (auto _ : state) {
        benchmark::DoNotOptimize(imaging::GetFrameBits(picture, 24, header.data(), image.data()));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertTo8Bits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertTo1Bit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackFrame24)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Warm the palette tables so the first conversion is not counted.
    imaging::convertToDepth(QImage(1, 1, QImage::Format_BGR888), 8);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
