/*
 * Measures how bright frames are, works out one gain per frame, and applies a gain to pixels. The
 * functions share no state: the lumas from meanLuma go to deflickerGains in frame order, and each
 * gain then goes to applyGain with its frame's picture.
 */
#include "compose/deflicker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace compose {
namespace {

// A black frame has no exposure to speak of; it counts as the faintest grey.
constexpr double faintest = 0.5;

} // namespace

double meanLuma(const QImage &source)
{
    const QImage picture = source.format() == QImage::Format_BGR888
        ? source
        : source.convertToFormat(QImage::Format_BGR888);
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return 0;
    // The integer weights add up to 1000, divided out at the end. A white pixel adds 255,000, so
    // 32 bits would overflow after about 16,800 of them.
    std::uint64_t sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t *pixel = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x, pixel += 3)
            sum += 114u * pixel[0] + 587u * pixel[1] + 299u * pixel[2];
    }
    return double(sum) / 1000.0 / (double(picture.width()) * picture.height());
}

std::vector<double> deflickerGains(const std::vector<double> &meanLumas, double strength,
                                   int radius)
{
    const int count = int(meanLumas.size());
    std::vector<double> logs(meanLumas.size());
    for (int i = 0; i < count; ++i)
        logs[std::size_t(i)] = std::log(std::max(meanLumas[std::size_t(i)], faintest));
    std::vector<double> gains(meanLumas.size(), 1.0);
    for (int i = 0; i < count; ++i) {
        // With radius 7 and 10 frames, frame 2 reaches 2 and averages frames 0 to 4; the first and
        // last frames reach 0 and keep gain 1.
        const int reach = std::min({radius, i, count - 1 - i});
        double sum = 0;
        for (int j = i - reach; j <= i + reach; ++j)
            sum += logs[std::size_t(j)];
        const double target = sum / (2 * reach + 1);
        // A luma of 100 with a target of 80 gives gain 0.8 at strength 1, and about 0.89 at
        // strength 0.5.
        gains[std::size_t(i)] = std::exp(strength * (target - logs[std::size_t(i)]));
    }
    return gains;
}

void applyGain(QImage &picture, double gain)
{
    if (gain == 1.0)
        return;
    std::array<std::uint8_t, 256> table;
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = std::uint8_t(std::clamp(std::lrint(v * gain), 0L, 255L));
    // Counts pixel bytes only, since a scan line may end in padding.
    const int bytes = picture.width() * 3;
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t *row = picture.scanLine(y);
        for (int x = 0; x < bytes; ++x)
            row[x] = table[row[x]];
    }
}

} // namespace compose
