/*
 * Builds a repeatable Full HD picture, hands out four separate copies of it as the views an effect
 * routine takes, and times that routine. The lookup and the pictures are prepared before the timed
 * loop, so only the routine and the memory barrier are measured.
 */
#include "bench/fx/bench_pictures.h"

#include "fx/effect_table.h"
#include "imaging/row_view.h"

#include <stdexcept>
#include <string>

namespace fxbench {

namespace {

QImage detailedPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_BGR888);
    unsigned seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *px = picture.scanLine(y);
        for (int x = 0; x < kWidth; ++x, px += 3) {
            seed = seed * 1103515245u + 12345u;
            // The top four bits give 0 to 15; the mask below wraps sums past 255, so blue at x =
            // 1919 is 254 + 15 = 269, stored as 13.
            const int grain = static_cast<int>(seed >> 28);
            px[0] = static_cast<std::uint8_t>((x * 255 / kWidth + grain) & 0xff);
            px[1] = static_cast<std::uint8_t>((y * 255 / kHeight + grain) & 0xff);
            px[2] = static_cast<std::uint8_t>(((x + y) / 12 + grain * 3) & 0xff);
        }
    }
    return picture;
}

} // namespace

// source_ is declared first, so it is filled before the deep copies are taken from it.
FullHdPictures::FullHdPictures()
    : source_(detailedPicture())
    , map_(source_.copy())
    , working_(source_.copy())
    , target_(source_.copy())
{ }

fx::Pictures FullHdPictures::views()
{
    return {imaging::rowView(source_), imaging::rowView(map_), imaging::rowView(working_),
            imaging::rowView(target_)};
}

void benchEntry(benchmark::State &state, const char *text, int s, int e)
{
    const int index = fx::findEffect(text);
    if (index < 0)
        throw std::invalid_argument(std::string("no effect named ") + text);
    FullHdPictures pictures;
    const fx::Pictures views = pictures.views();
    const fx::Routine routine = fx::effectTable[index].routine;
    for (auto _ : state) {
        routine(views, s, e);
        benchmark::ClobberMemory();
    }
    // One run counts as 1920 * 1080 * 3 = 6220800 bytes.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}

} // namespace fxbench
