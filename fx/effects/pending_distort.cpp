#include "fx/effects/entries.h"

#include "imaging/error.h"

// Entries whose routines are not written yet: they refuse instead of returning the
// picture unchanged.
namespace fx::entry {

namespace {
[[noreturn]] void notAvailable(const char *text)
{
    throw pictoreel::Error(std::string("The effect \"") + text + "\" is not available yet");
}
} // namespace

void fisheye(const Pictures &, int, int)
{
    notAvailable("fisheye");
}

void wave(const Pictures &, int, int)
{
    notAvailable("wave");
}

void waveExtra(const Pictures &, int, int)
{
    notAvailable("wave extra");
}

void waveInference(const Pictures &, int, int)
{
    notAvailable("wave inference");
}

void wings(const Pictures &, int, int)
{
    notAvailable("wings");
}

void wingsDown(const Pictures &, int, int)
{
    notAvailable("wings down");
}

void wingsUp(const Pictures &, int, int)
{
    notAvailable("wings up");
}

void wingsFold(const Pictures &, int, int)
{
    notAvailable("wings fold");
}

void wingsTouche(const Pictures &, int, int)
{
    notAvailable("wings touche");
}

void wingsFlyer(const Pictures &, int, int)
{
    notAvailable("wings flyer");
}

void wingsFlipover(const Pictures &, int, int)
{
    notAvailable("wings flipover");
}

void wingsWavy(const Pictures &, int, int)
{
    notAvailable("wings wavy");
}

void squeezeHor(const Pictures &, int, int)
{
    notAvailable("squeezehor");
}

void squeezeTop(const Pictures &, int, int)
{
    notAvailable("squeezetop");
}

void squeezeBottom(const Pictures &, int, int)
{
    notAvailable("squeezebottom");
}

void squeezeDiamond(const Pictures &, int, int)
{
    notAvailable("squeezediamond");
}

void squeezeWaste(const Pictures &, int, int)
{
    notAvailable("squeezewaste");
}

void squeezeRound(const Pictures &, int, int)
{
    notAvailable("squeezeround");
}

void squeezeRound2(const Pictures &, int, int)
{
    notAvailable("squeezeround2");
}

void splitRound(const Pictures &, int, int)
{
    notAvailable("splitround");
}

void splitWaste(const Pictures &, int, int)
{
    notAvailable("splitwaste");
}

void shear(const Pictures &, int, int)
{
    notAvailable("shear");
}

void plasma(const Pictures &, int, int)
{
    notAvailable("plasma");
}

void mandelbrot(const Pictures &, int, int)
{
    notAvailable("mandelbrot");
}

void julia(const Pictures &, int, int)
{
    notAvailable("julia");
}

void triangles(const Pictures &, int, int)
{
    notAvailable("triangles");
}

void rippleTooth(const Pictures &, int, int)
{
    notAvailable("ripple tooth");
}

void rippleTriangle(const Pictures &, int, int)
{
    notAvailable("ripple triangle");
}

void rippleRandom(const Pictures &, int, int)
{
    notAvailable("ripple random");
}

void texturizeTile(const Pictures &, int, int)
{
    notAvailable("texturize tile");
}

void texturizeOverlap(const Pictures &, int, int)
{
    notAvailable("texturize overlap");
}

void map(const Pictures &, int, int)
{
    notAvailable("map");
}

void squeezeVert(const Pictures &, int, int)
{
    notAvailable("squeezeVert");
}

} // namespace fx::entry
