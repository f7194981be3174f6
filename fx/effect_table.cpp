/*
 * Describes the effects as rows of data, each ending in a small adapter with the common Routine
 * signature. EffectRender::render uses an effect's index to find its row, prepares the picture
 * named by writes, and calls the adapter with the slider position s and the extra bar position e.
 * The adapter must write to that same picture, because render leaves the other view empty. Rows
 * are addressed by position, so inserting or moving one renumbers those after it, while findEffect
 * looks the number up from the text.
 */
#include "fx/effect_table.h"

#include "fx/effects/blur.h"
#include "fx/effects/emboss.h"
#include "fx/effects/filters.h"
#include "fx/effects/fractal.h"
#include "fx/effects/mosaic.h"
#include "fx/effects/noise.h"
#include "fx/effects/plasma.h"
#include "fx/effects/seamless.h"
#include "fx/effects/smooth.h"
#include "fx/effects/split_light.h"
#include "fx/effects/squeeze.h"
#include "fx/effects/texturize.h"
#include "fx/effects/tone.h"
#include "fx/effects/warp.h"
#include "fx/effects/wings.h"

namespace fx {

namespace {
// Lower end of the extra bar in the rows other than plasma. Rows whose adapter ignores e, such as
// contrast and mosaic, still carry a range, but moving the bar has no effect on their picture.
constexpr int kExtraMin = 0;
// Used by the plasma row alone, whose adapter passes both s and e on to its routine. It keeps that
// row's bar range at 10 to 300 instead of 0 to 300.
constexpr int kPlasmaExtraMin = 10;
// Shared upper end of the extra bar. It is independent of the slider's maximum, which differs from
// row to row: 10 for "wave inference", 255 for "filter red" and 400 for "wings".
constexpr int kExtraMax = 300;
// The same count serves both fractal rows at each slider position; the slider changes the viewport
// and not the number of iterations.
constexpr int kFractalIterations = 16;

// The pictures of one render, as every row's routine call takes them.
using P = const Pictures &;

// The extra bar gives the lower bound, the slider the upper one.
template <Channel tested, OtherChannels others> void channelFilterOf(P p, int s, int e)
{
    // The two positions swap places on the way: with the slider at 128 and the extra bar at 40,
    // the routine receives 40 and then 128. The tested channel and the treatment of the others are
    // template arguments because a Routine is a plain function pointer, which cannot carry
    // captured values. Each of the six filter rows therefore names its own instance.
    channelFilter(p.working, tested, others, e, s);
}

// Turns the member into a template argument, so the eight wings rows share one adapter body. Both
// positions are passed on in the order s, e. The picture goes from source to target, so a row
// using this adapter must say Writes::Target; with Writes::Working the target view would be empty.
template <WingsMember member> void wingsOf(P p, int s, int e)
{
    wings(p.source, p.target, member, s, e);
}

// Adapter for the six row squeezes, which differ only in their mode. The extra bar's position is
// left unnamed because it is not used. Like the wings, these rows read source and write target,
// which render has filled with white beforehand.
template <RowSqueeze mode> void squeezeRowsOf(P p, int s, int)
{
    squeezeRows(p.source, p.target, mode, s);
}

// Adapter for the Mandelbrot and Julia rows. It hands over only the working picture, which render
// has just reset from the base picture, so moving the slider never builds on an earlier fractal.
template <FractalSet set> void fractalOf(P p, int s, int)
{
    // The slider position is not passed on as it is: fractalViewport turns it into the viewport to
    // draw.
    fractal(p.working, kFractalIterations, set, fractalViewport(s));
}
} // namespace

// Each row is the whole of one effect: its list text, the slider's minimum, maximum and start,
// the extra bar's range, the picture it writes, and how s and e feed its routine.
// clang-format off
const std::array<EffectEntry, kEffectCount> effectTable = {{
    {"contrast", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { contrast(p.working, s); }},
    {"saturation", 1, 255, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { saturation(p.working, s); }},
    {"brightness", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { brightness(p.working, s); }},
    {"gaussian blur", 1, 20, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { gaussianBlur(p.working, s + 1); }},
    {"split blur", 1, 30, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { splitBlur(p.working, s); }},
    {"color noise", 1, 200, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { colorNoise(p.working, s, *p.random); }},
    {"mono noise", 1, 200, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { monoNoise(p.working, s, *p.random); }},
    {"smooth", 1, 20, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { smooth(p.working, s); }},
    {"seamless", 3, 15, 5, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { seamless(p.working, s); }},
    {"mosaic", 2, 30, 15, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { mosaic(p.working, s); }},
    {"fisheye", 55, 100, 60, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { fisheye(p.source, p.working, static_cast<float>(s) / 100); }},
    {"wave", 1, 200, 15, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { wave(p.working, s, WaveMode::Sine, 0); }},
    {"wave extra", 1, 200, 15, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { wave(p.working, s, WaveMode::SineCosine, 0); }},
    {"wave inference", 1, 10, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int e) { wave(p.working, e, WaveMode::Inference, s); }},
    {"split light", 1, 10, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { splitLight(p.working, s); }},
    {"wings", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Wings>},
    {"wings down", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Down>},
    {"wings up", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Up>},
    {"wings fold", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Fold>},
    {"wings touche", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Touche>},
    {"wings flyer", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Flyer>},
    {"wings flipover", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Flipover>},
    {"wings wavy", 1, 400, 1, kExtraMin, kExtraMax, Writes::Target,
     &wingsOf<WingsMember::Wavy>},
    {"emboss", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int, int) { emboss(p.working); }},
    {"filter red", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Red, OtherChannels::Clear>},
    {"filter green", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Green, OtherChannels::Clear>},
    {"filter blue", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Blue, OtherChannels::Clear>},
    {"filter Xred", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Red, OtherChannels::Keep>},
    {"filter Xgreen", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Green, OtherChannels::Keep>},
    {"filter xblue", 1, 255, 128, kExtraMin, kExtraMax, Writes::Working,
     &channelFilterOf<Channel::Blue, OtherChannels::Keep>},
    {"squeezehor", 1, 270, 1, kExtraMin, kExtraMax, Writes::Target,
     [](P p, int s, int) { squeezeHorizontal(p.source, p.target, s); }},
    {"squeezetop", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Top>},
    {"squeezebottom", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Bottom>},
    {"squeezediamond", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Diamond>},
    {"squeezewaste", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Waste>},
    {"squeezeround", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Round>},
    {"squeezeround2", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     &squeezeRowsOf<RowSqueeze::Round2>},
    {"splitround", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     [](P p, int s, int) { split(p.source, p.target, Split::Round, s); }},
    {"splitwaste", 1, 255, 1, kExtraMin, kExtraMax, Writes::Target,
     [](P p, int s, int) { split(p.source, p.target, Split::Waste, s); }},
    {"shear", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { shear(p.working, s); }},
    {"plasma", 1, 100, 1, kPlasmaExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int e) { plasma(p.source, p.map, p.working, s, e); }},
    {"mandelbrot", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     &fractalOf<FractalSet::Mandelbrot>},
    {"julia", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     &fractalOf<FractalSet::Julia>},
    {"triangles", 5, 127, 19, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { triangles(p.working, s); }},
    {"ripple tooth", 3, 100, 3, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { rippleTooth(p.working, s); }},
    // Runs the tooth routine: the two entries give the same picture.
    {"ripple triangle", 3, 100, 3, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { rippleTooth(p.working, s); }},
    {"ripple random", 3, 100, 3, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { rippleRandom(p.working, s, *p.random); }},
    {"texturize tile", 3, 100, 3, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { texturize(p.working, TileLayout::Tile, s); }},
    {"texturize overlap", 3, 100, 3, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { texturize(p.working, TileLayout::Overlap, s); }},
    {"map", 1, 100, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { brightnessMap(p.working, s); }},
    {"solarize", 1, 255, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { solarize(p.source, p.working, s); }},
    {"posterize", 1, 360, 1, kExtraMin, kExtraMax, Writes::Working,
     [](P p, int s, int) { posterize(p.source, p.working, s); }},
    {"squeezeVert", 1, 190, 1, kExtraMin, kExtraMax, Writes::Target,
     [](P p, int s, int) { squeezeVertical(p.source, p.target, s); }},
}};
// clang-format on

int findEffect(std::string_view text)
{
    // The comparison is by content and case-sensitive: "mosaic" gives 9, "squeezeVert" gives 52
    // and "squeezevert" is not found. The first match wins, so a repeated text would hide the
    // later row. The loop relies on kEffectCount matching the rows written in the table: extra
    // rows do not compile, but a count that is too high leaves zeroed rows with a null text, which
    // must not be compared here.
    for (int i = 0; i < kEffectCount; ++i)
        if (text == effectTable[i].text)
            return i;
    // This value is outside the range that EffectRender::render accepts, so passing it on
    // unchecked ends in a pictoreel::Error and not in a read before the table.
    return -1;
}

} // namespace fx
