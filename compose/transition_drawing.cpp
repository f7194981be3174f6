#include "compose/transition_drawing.h"

#include "compose/timing.h"

#include <cstring>

namespace compose {
namespace {

// n / divisor, rounded down, for every n that a blend makes (below 256 x divisor), without a
// division for each byte: (n x m) >> 24 with m = ceil(2^24 / divisor) is exact while divisor
// <= 256, since n x (m x divisor - 2^24) stays below 2^24, and it fits 32 bits.
struct MultiplyShift
{
    static constexpr int largestDivisor = 256;
    explicit MultiplyShift(int divisor)
        : multiplier(((std::uint32_t(1) << 24) + std::uint32_t(divisor) - 1)
                     / std::uint32_t(divisor))
    { }
    std::uint8_t operator()(std::uint32_t n) const { return std::uint8_t((n * multiplier) >> 24); }
    std::uint32_t multiplier;
};

// Overlaps longer than MultiplyShift takes.
struct Divide
{
    explicit Divide(int divisor)
        : divisor(std::uint32_t(divisor))
    { }
    std::uint8_t operator()(std::uint32_t n) const { return std::uint8_t(n / divisor); }
    std::uint32_t divisor;
};

// Calls blend with the quotient that suits the divisor.
template <typename Blend> void withQuotient(int divisor, Blend blend)
{
    if (divisor <= MultiplyShift::largestDivisor)
        blend(MultiplyShift(divisor));
    else
        blend(Divide(divisor));
}

// Each byte of `out` = (first x firstWeight + second x secondWeight) / total, rounded.
void blendRows(const QImage &first, int firstWeight, const QImage &second, int secondWeight,
               int total, QImage &out)
{
    const std::size_t rowBytes = std::size_t(out.width()) * 3;
    const std::uint32_t half = std::uint32_t(total / 2);
    withQuotient(total, [&](auto quotient) {
        for (int y = 0; y < out.height(); ++y) {
            const std::uint8_t *a = first.constScanLine(y);
            const std::uint8_t *b = second.constScanLine(y);
            std::uint8_t *o = out.scanLine(y);
            for (std::size_t i = 0; i < rowBytes; ++i)
                o[i] = quotient(std::uint32_t(a[i] * firstWeight + b[i] * secondWeight) + half);
        }
    });
}

// The same with a flat colour as one side.
void blendWithColour(const QImage &picture, int pictureWeight, std::uint8_t colour,
                     int colourWeight, int total, QImage &out)
{
    const std::size_t rowBytes = std::size_t(out.width()) * 3;
    const std::uint32_t colourPart = std::uint32_t(colour * colourWeight + total / 2);
    withQuotient(total, [&](auto quotient) {
        for (int y = 0; y < out.height(); ++y) {
            const std::uint8_t *a = picture.constScanLine(y);
            std::uint8_t *o = out.scanLine(y);
            for (std::size_t i = 0; i < rowBytes; ++i)
                o[i] = quotient(std::uint32_t(a[i] * pictureWeight) + colourPart);
        }
    });
}

// Columns [from, from + count) of `source` to columns starting at `to` of `out`, every row;
// `source` may be `out` itself.
void copyColumns(const QImage &source, int from, int count, int to, QImage &out)
{
    if (count <= 0)
        return;
    for (int y = 0; y < out.height(); ++y)
        std::memmove(out.scanLine(y) + 3 * std::size_t(to),
                     source.constScanLine(y) + 3 * std::size_t(from), 3 * std::size_t(count));
}

// The same for rows; moving rows down within one picture goes from the bottom up.
void copyRows(const QImage &source, int from, int count, int to, QImage &out)
{
    const std::size_t rowBytes = std::size_t(out.width()) * 3;
    const bool downward = &source == &out && to > from;
    for (int i = 0; i < count; ++i) {
        const int y = downward ? count - 1 - i : i;
        std::memmove(out.scanLine(to + y), source.constScanLine(from + y), rowBytes);
    }
}

} // namespace

void drawTransition(TransitionKind kind, int step, int steps, const QImage &current,
                    const QImage &next, QImage &out)
{
    const int W = out.width();
    const int H = out.height();
    // a = (j + 1) / (D + 1), kept as a fraction so that the rounding is exact.
    const int part = step + 1;
    const int whole = steps + 1;
    const int columns = int(roundHalfEven(std::int64_t(part) * W, whole));
    const int rows = int(roundHalfEven(std::int64_t(part) * H, whole));
    // The current picture's part goes first, as `out` may be that picture.
    switch (kind) {
    case TransitionKind::Crossfade:
        blendRows(current, whole - part, next, part, whole, out);
        return;
    case TransitionKind::FadeBlack:
    case TransitionKind::FadeWhite: {
        const std::uint8_t colour = kind == TransitionKind::FadeBlack ? 0 : 255;
        // Colour weight 2a in the first half, then the next picture's weight 2a - 1.
        if (2 * part <= whole)
            blendWithColour(current, whole - 2 * part, colour, 2 * part, whole, out);
        else
            blendWithColour(next, 2 * part - whole, colour, 2 * whole - 2 * part, whole, out);
        return;
    }
    case TransitionKind::WipeLeft:
        copyColumns(current, 0, W - columns, 0, out);
        copyColumns(next, W - columns, columns, W - columns, out);
        return;
    case TransitionKind::WipeRight:
        copyColumns(current, columns, W - columns, columns, out);
        copyColumns(next, 0, columns, 0, out);
        return;
    case TransitionKind::WipeUp:
        copyRows(current, 0, H - rows, 0, out);
        copyRows(next, H - rows, rows, H - rows, out);
        return;
    case TransitionKind::WipeDown:
        copyRows(current, rows, H - rows, rows, out);
        copyRows(next, 0, rows, 0, out);
        return;
    case TransitionKind::SlideLeft:
        copyColumns(current, columns, W - columns, 0, out);
        copyColumns(next, 0, columns, W - columns, out);
        return;
    case TransitionKind::SlideRight:
        copyColumns(current, 0, W - columns, columns, out);
        copyColumns(next, W - columns, columns, 0, out);
        return;
    case TransitionKind::SlideUp:
        copyRows(current, rows, H - rows, 0, out);
        copyRows(next, 0, rows, H - rows, out);
        return;
    case TransitionKind::SlideDown:
        copyRows(current, 0, H - rows, rows, out);
        copyRows(next, H - rows, rows, 0, out);
        return;
    case TransitionKind::Cut:
    case TransitionKind::Random:
        copyRows(current, 0, H, 0, out); // resolved before drawing: never reached
        return;
    }
}

} // namespace compose
