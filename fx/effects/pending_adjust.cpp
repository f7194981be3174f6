/*
 * Every entry here ends the same way: it passes its effect's display name to one helper, which
 * throws a pictoreel::Error carrying that name. The pictures and both numbers are left unnamed and
 * unread, so a call fails alike whatever its arguments, and before any pixel is touched.
 */
#include "fx/effects/entries.h"

#include "imaging/error.h"

// Entries whose routines are not written yet: they refuse instead of returning the
// picture unchanged.
namespace fx::entry {

namespace {
// Never returns, so nothing after a call to it runs. The text goes between quotes in the message:
// The effect "contrast" is not available yet.
[[noreturn]] void notAvailable(const char *text)
{
    throw pictoreel::Error(std::string("The effect \"") + text + "\" is not available yet");
}
} // namespace

void contrast(const Pictures &, int, int)
{
    notAvailable("contrast");
}

void saturation(const Pictures &, int, int)
{
    notAvailable("saturation");
}

void brightness(const Pictures &, int, int)
{
    notAvailable("brightness");
}

void gaussianBlur(const Pictures &, int, int)
{
    notAvailable("gaussian blur");
}

void splitBlur(const Pictures &, int, int)
{
    notAvailable("split blur");
}

// Separate from fx::colorNoise, which has the same name but lives one namespace up and takes a row
// view, a spread and a generator; this one does not call it.
void colorNoise(const Pictures &, int, int)
{
    notAvailable("color noise");
}

void monoNoise(const Pictures &, int, int)
{
    notAvailable("mono noise");
}

void smooth(const Pictures &, int, int)
{
    notAvailable("smooth");
}

void seamless(const Pictures &, int, int)
{
    notAvailable("seamless");
}

// Likewise distinct from fx::mosaic, which takes a row view and a block size.
void mosaic(const Pictures &, int, int)
{
    notAvailable("mosaic");
}

void splitLight(const Pictures &, int, int)
{
    notAvailable("split light");
}

void emboss(const Pictures &, int, int)
{
    notAvailable("emboss");
}

void filterRed(const Pictures &, int, int)
{
    notAvailable("filter red");
}

void filterGreen(const Pictures &, int, int)
{
    notAvailable("filter green");
}

void filterBlue(const Pictures &, int, int)
{
    notAvailable("filter blue");
}

void filterXRed(const Pictures &, int, int)
{
    notAvailable("filter Xred");
}

void filterXGreen(const Pictures &, int, int)
{
    notAvailable("filter Xgreen");
}

void filterXBlue(const Pictures &, int, int)
{
    notAvailable("filter xblue");
}

void solarize(const Pictures &, int, int)
{
    notAvailable("solarize");
}

void posterize(const Pictures &, int, int)
{
    notAvailable("posterize");
}

} // namespace fx::entry
