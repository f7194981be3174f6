#include "imaging/depth.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace imaging {
namespace {

// Nearest palette entry for any colour, exact, through a table of 32 x 32 x 32 cells: each
// cell lists the entries that can be nearest to some colour inside it (those whose distance
// to the cell's box is within the smallest farthest-corner distance of any entry). Most
// cells have one entry; the others compare the few listed ones.
class NearestColour
{
public:
    explicit NearestColour(const QList<QRgb> &palette)
    {
        for (QRgb c : palette)
            colours.push_back({qRed(c), qGreen(c), qBlue(c)});
        cells.resize(32 * 32 * 32);
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b)
                    cells[cellIndex(r << 3, g << 3, b << 3)] = buildCell(r << 3, g << 3, b << 3);
    }

    std::uint8_t operator()(int r, int g, int b) const
    {
        const Cell &cell = cells[cellIndex(r, g, b)];
        if (cell.count == 1)
            return cell.first;
        std::uint8_t best = 0;
        int bestDistance = INT32_MAX;
        for (int i = 0; i < cell.count; ++i) {
            const std::uint8_t index = candidates[cell.start + i];
            const Colour &p = colours[index];
            const int distance
                = (r - p.r) * (r - p.r) + (g - p.g) * (g - p.g) + (b - p.b) * (b - p.b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = index;
            }
        }
        return best;
    }

private:
    struct Colour
    {
        int r, g, b;
    };
    struct Cell
    {
        std::uint32_t start;
        std::uint8_t count;
        std::uint8_t first;
    };

    static int cellIndex(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

    static int nearSquare(int value, int low, int high)
    {
        const int d = value < low ? low - value : (value > high ? value - high : 0);
        return d * d;
    }
    static int farSquare(int value, int low, int high)
    {
        const int d = std::max(value - low, high - value);
        return d * d;
    }

    Cell buildCell(int r0, int g0, int b0)
    {
        int bound = INT32_MAX;
        for (const Colour &p : colours)
            bound = std::min(bound,
                             farSquare(p.r, r0, r0 + 7) + farSquare(p.g, g0, g0 + 7)
                                 + farSquare(p.b, b0, b0 + 7));
        Cell cell {static_cast<std::uint32_t>(candidates.size()), 0, 0};
        for (size_t i = 0; i < colours.size(); ++i) {
            const Colour &p = colours[i];
            if (nearSquare(p.r, r0, r0 + 7) + nearSquare(p.g, g0, g0 + 7)
                    + nearSquare(p.b, b0, b0 + 7)
                <= bound) {
                candidates.push_back(static_cast<std::uint8_t>(i));
                ++cell.count;
            }
        }
        cell.first = candidates[cell.start];
        return cell;
    }

    std::vector<Colour> colours;
    std::vector<Cell> cells;
    std::vector<std::uint8_t> candidates;
};

// Nearest entry of the halftone palette, computed directly: the nearest cube entry rounds
// each channel to its nearest multiple of 51 on its own; the nearest extra grey v is the one
// closest to the mean of the three channels. The grey wins only when strictly nearer (the
// cube entries have the lower indices). With sum S = r + g + b, the grey is nearer when
//   r^2 + g^2 + b^2 - 2 v S + 3 v^2 < cubeError(r) + cubeError(g) + cubeError(b),
// that is when (r^2 - cubeError(r)) + (g^2 - ...) + (b^2 - ...) < 2 v S - 3 v^2,
// so each side is a sum of table entries.
class HalftoneNearest
{
public:
    HalftoneNearest()
    {
        for (int value = 0; value < 256; ++value) {
            const int step = (value + 25) / 51;
            const int error = (value - 51 * step) * (value - 51 * step);
            const int squareLessError = value * value - error;
            // Distance part above the low byte, cube index part in it: the three parts
            // add up to at most 215, so one sum gives both.
            channel[0][value] = squareLessError << 8 | 36 * step;
            channel[1][value] = squareLessError << 8 | 6 * step;
            channel[2][value] = squareLessError << 8 | step;
        }
        for (int sum = 0; sum <= 765; ++sum) {
            int best = 1;
            for (int k = 2; k <= 40; ++k)
                if (std::abs(3 * greyLevel(k) - sum) < std::abs(3 * greyLevel(best) - sum))
                    best = k;
            const int v = greyLevel(best);
            grey[sum] = {2 * v * sum - 3 * v * v, static_cast<std::uint8_t>(215 + best)};
        }
    }

    static int greyLevel(int k) { return (255 * k + 20) / 41; }

    std::uint8_t operator()(int r, int g, int b) const
    {
        const int both = channel[0][r] + channel[1][g] + channel[2][b];
        const Grey &nearestGrey = grey[r + g + b];
        return (both >> 8) < nearestGrey.bound ? nearestGrey.index
                                               : static_cast<std::uint8_t>(both & 0xff);
    }

private:
    struct Grey
    {
        int bound;
        std::uint8_t index;
    };
    int channel[3][256];
    Grey grey[766];
};

QList<QRgb> makeSystemPalette16()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QList<QRgb> makeHalftonePalette256()
{
    QList<QRgb> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.append(qRgb(51 * r, 51 * g, 51 * b));
    for (int k = 1; k <= 40; ++k) {
        const int level = HalftoneNearest::greyLevel(k);
        palette.append(qRgb(level, level, level));
    }
    return palette;
}

// Walks the picture's pixels row by row as (red, green, blue), straight from 24-bit or
// 32-bit rows; other formats are brought to 32 bits first.
template <typename PerRow> void forEachRow(const QImage &picture, PerRow perRow)
{
    if (picture.format() == QImage::Format_BGR888) {
        for (int y = 0; y < picture.height(); ++y) {
            const std::uint8_t *p = picture.constScanLine(y);
            perRow(y, [p](int x, int &r, int &g, int &b) {
                b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
            });
        }
        return;
    }
    const QImage source
        = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        perRow(y, [p](int x, int &r, int &g, int &b) {
            r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
        });
    }
}

// Black or white, whichever is nearer: white when r + g + b >= 383 (never a tie).
QImage toMono(const QImage &picture)
{
    QImage mono(picture.size(), QImage::Format_Mono);
    if (mono.isNull())
        throw std::bad_alloc();
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const int width = picture.width();
    forEachRow(picture, [&](int y, auto pixel) {
        std::uint8_t *out = mono.scanLine(y);
        const auto white = [&pixel](int x) {
            int r, g, b;
            pixel(x, r, g, b);
            return r + g + b >= 383 ? 1 : 0;
        };
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte = byte << 1 | white(x + bit);
            out[x / 8] = static_cast<std::uint8_t>(byte);
        }
        if (x < width) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte = byte << 1 | (x + bit < width ? white(x + bit) : 0);
            out[x / 8] = static_cast<std::uint8_t>(byte);
        }
    });
    return mono;
}

template <typename Nearest>
QImage toPalette(const QImage &picture, const QList<QRgb> &palette, const Nearest &nearest)
{
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        throw std::bad_alloc();
    indexed.setColorTable(palette);
    const int width = picture.width();
    forEachRow(picture, [&](int y, auto pixel) {
        std::uint8_t *out = indexed.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            pixel(x, r, g, b);
            out[x] = nearest(r, g, b);
        }
    });
    return indexed;
}

} // namespace

const QList<QRgb> &systemPalette16()
{
    static const QList<QRgb> palette = makeSystemPalette16();
    return palette;
}

const QList<QRgb> &halftonePalette256()
{
    static const QList<QRgb> palette = makeHalftonePalette256();
    return palette;
}

QImage convertToDepth(const QImage &picture, int pixelBits)
{
    if (picture.isNull())
        return picture;
    switch (pixelBits) {
    case 1:
        return toMono(picture);
    case 4: {
        static const NearestColour nearest(systemPalette16());
        return toPalette(picture, systemPalette16(), nearest);
    }
    case 8: {
        static const HalftoneNearest nearest;
        return toPalette(picture, halftonePalette256(), nearest);
    }
    case 24:
        return picture.convertToFormat(QImage::Format_BGR888);
    default:
        return picture;
    }
}

} // namespace imaging
