/*
 * Each entry here hands a fixed effect name to one local helper that throws, so the unnamed
 * picture and integer arguments are never read and no pixel is written.
 */
#include "fx/effects/entries.h"

#include "imaging/error.h"

// Entries whose routines are not written yet: they refuse instead of returning the
// picture unchanged.
namespace fx::entry {

namespace {
// `text` must not be null, since a std::string is built from it.
[[noreturn]] void notAvailable(const char *text)
{
    // The std::string comes first because two plain character pointers cannot be joined with +;
    // "squeezehor" gives: The effect "squeezehor" is not available yet.
    throw pictoreel::Error(std::string("The effect \"") + text + "\" is not available yet");
}
} // namespace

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

void texturizeTile(const Pictures &, int, int)
{
    // The name is only message text, so it may contain a space.
    notAvailable("texturize tile");
}

void texturizeOverlap(const Pictures &, int, int)
{
    notAvailable("texturize overlap");
}

void squeezeVert(const Pictures &, int, int)
{
    notAvailable("squeezeVert");
}

} // namespace fx::entry
