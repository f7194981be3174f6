/*
 * Builds test pictures and runs single effects from the table on them, so that tests can check
 * pixels without opening the dialog. A Render owns the four pictures a routine works on; run()
 * finds the entry, lets it write through views of those pictures and returns the one the entry
 * names as its output. A routine can leave its pictures changed, so render() starts each call from
 * a new Render.
 */
#include "distort_render.h"

#include "fx/effect_table.h"
#include "tests/support/test_pictures.h"

#include <QColor>

#include <stdexcept>
#include <string>

namespace distort_test {

QImage patterned(int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The remainder stays below 250, so no channel reaches 255 and white remains free to
            // mark unwritten pixels. With seed 0, pixel (2, 1) gets the bytes 85, 67 and 7.
            row[3 * x] = static_cast<uchar>((x * 37 + y * 11 + seed) % 250);
            row[3 * x + 1] = static_cast<uchar>((x * 7 + y * 53 + 3 * seed) % 250);
            row[3 * x + 2] = static_cast<uchar>((x * x + y * 3 + 5 * seed) % 250);
        }
    }
    return picture;
}

QImage filled(int width, int height, QRgb colour)
{
    return solidPicture(width, height, colour, QImage::Format_BGR888);
}

std::uint32_t checksum(const QImage &picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    // The hash is unsigned 32-bit, so the multiplication wraps around, as FNV-1a requires.
    std::uint32_t hash = 2166136261u;
    for (int y = 0; y < bgr.height(); ++y) {
        const uchar *row = bgr.constScanLine(y);
        for (int i = 0; i < 3 * bgr.width(); ++i)
            hash = (hash ^ row[i]) * 16777619u;
    }
    return hash;
}

Render::Render(const QImage &picture)
    : source(picture.convertToFormat(QImage::Format_BGR888))
    , map(source)
    , working(source)
    , target(filled(source.width(), source.height(), qRgb(255, 255, 255)))
{ }

fx::Pictures Render::views()
{
    return {imaging::rowView(source), imaging::rowView(map), imaging::rowView(working),
            imaging::rowView(target)};
}

QImage Render::run(const char *effect, int s, int e)
{
    // A negative index means the text is unknown; it must be caught before it is used to index the
    // table.
    const int index = fx::findEffect(effect);
    if (index < 0)
        throw std::invalid_argument(std::string("no effect ") + effect);
    const fx::EffectEntry &entry = fx::effectTable[index];
    entry.routine(views(), s, e);
    return entry.writes == fx::Writes::Working ? working : target;
}

QImage render(const QImage &picture, const char *effect, int s, int e)
{
    return Render(picture).run(effect, s, e);
}

} // namespace distort_test
