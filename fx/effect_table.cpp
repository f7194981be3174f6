#include "fx/effect_table.h"

#include "fx/effects/entries.h"

namespace fx {

namespace {
constexpr int kExtraMin = 0;
constexpr int kPlasmaExtraMin = 10;
constexpr int kExtraMax = 300;
} // namespace

// clang-format off
const std::array<EffectEntry, kEffectCount> effectTable = {{
    {"contrast", 1, 100, 1, kExtraMin, kExtraMax, &entry::contrast, Writes::Working},
    {"saturation", 1, 255, 1, kExtraMin, kExtraMax, &entry::saturation, Writes::Working},
    {"brightness", 1, 100, 1, kExtraMin, kExtraMax, &entry::brightness, Writes::Working},
    {"gaussian blur", 1, 20, 1, kExtraMin, kExtraMax, &entry::gaussianBlur, Writes::Working},
    {"split blur", 1, 30, 1, kExtraMin, kExtraMax, &entry::splitBlur, Writes::Working},
    {"color noise", 1, 200, 1, kExtraMin, kExtraMax, &entry::colorNoise, Writes::Working},
    {"mono noise", 1, 200, 1, kExtraMin, kExtraMax, &entry::monoNoise, Writes::Working},
    {"smooth", 1, 20, 1, kExtraMin, kExtraMax, &entry::smooth, Writes::Working},
    {"seamless", 3, 15, 5, kExtraMin, kExtraMax, &entry::seamless, Writes::Working},
    {"mosaic", 2, 30, 15, kExtraMin, kExtraMax, &entry::mosaic, Writes::Working},
    {"fisheye", 55, 100, 60, kExtraMin, kExtraMax, &entry::fisheye, Writes::Working},
    {"wave", 1, 200, 15, kExtraMin, kExtraMax, &entry::wave, Writes::Working},
    {"wave extra", 1, 200, 15, kExtraMin, kExtraMax, &entry::waveExtra, Writes::Working},
    {"wave inference", 1, 10, 1, kExtraMin, kExtraMax, &entry::waveInference, Writes::Working},
    {"split light", 1, 10, 1, kExtraMin, kExtraMax, &entry::splitLight, Writes::Working},
    {"wings", 1, 400, 1, kExtraMin, kExtraMax, &entry::wings, Writes::Target},
    {"wings down", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsDown, Writes::Target},
    {"wings up", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsUp, Writes::Target},
    {"wings fold", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsFold, Writes::Target},
    {"wings touche", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsTouche, Writes::Target},
    {"wings flyer", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsFlyer, Writes::Target},
    {"wings flipover", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsFlipover, Writes::Target},
    {"wings wavy", 1, 400, 1, kExtraMin, kExtraMax, &entry::wingsWavy, Writes::Target},
    {"emboss", 1, 100, 1, kExtraMin, kExtraMax, &entry::emboss, Writes::Working},
    {"filter red", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterRed, Writes::Working},
    {"filter green", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterGreen, Writes::Working},
    {"filter blue", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterBlue, Writes::Working},
    {"filter Xred", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterXRed, Writes::Working},
    {"filter Xgreen", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterXGreen, Writes::Working},
    {"filter xblue", 1, 255, 128, kExtraMin, kExtraMax, &entry::filterXBlue, Writes::Working},
    {"squeezehor", 1, 270, 1, kExtraMin, kExtraMax, &entry::squeezeHor, Writes::Target},
    {"squeezetop", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeTop, Writes::Target},
    {"squeezebottom", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeBottom, Writes::Target},
    {"squeezediamond", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeDiamond, Writes::Target},
    {"squeezewaste", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeWaste, Writes::Target},
    {"squeezeround", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeRound, Writes::Target},
    {"squeezeround2", 1, 255, 1, kExtraMin, kExtraMax, &entry::squeezeRound2, Writes::Target},
    {"splitround", 1, 255, 1, kExtraMin, kExtraMax, &entry::splitRound, Writes::Target},
    {"splitwaste", 1, 255, 1, kExtraMin, kExtraMax, &entry::splitWaste, Writes::Target},
    {"shear", 1, 100, 1, kExtraMin, kExtraMax, &entry::shear, Writes::Working},
    {"plasma", 1, 100, 1, kPlasmaExtraMin, kExtraMax, &entry::plasma, Writes::Working},
    {"mandelbrot", 1, 100, 1, kExtraMin, kExtraMax, &entry::mandelbrot, Writes::Working},
    {"julia", 1, 100, 1, kExtraMin, kExtraMax, &entry::julia, Writes::Working},
    {"triangles", 5, 127, 19, kExtraMin, kExtraMax, &entry::triangles, Writes::Working},
    {"ripple tooth", 3, 100, 3, kExtraMin, kExtraMax, &entry::rippleTooth, Writes::Working},
    {"ripple triangle", 3, 100, 3, kExtraMin, kExtraMax, &entry::rippleTriangle, Writes::Working},
    {"ripple random", 3, 100, 3, kExtraMin, kExtraMax, &entry::rippleRandom, Writes::Working},
    {"texturize tile", 3, 100, 3, kExtraMin, kExtraMax, &entry::texturizeTile, Writes::Working},
    {"texturize overlap", 3, 100, 3, kExtraMin, kExtraMax, &entry::texturizeOverlap, Writes::Working},
    {"map", 1, 100, 1, kExtraMin, kExtraMax, &entry::map, Writes::Working},
    {"solarize", 1, 255, 1, kExtraMin, kExtraMax, &entry::solarize, Writes::Working},
    {"posterize", 1, 360, 1, kExtraMin, kExtraMax, &entry::posterize, Writes::Working},
    {"squeezeVert", 1, 190, 1, kExtraMin, kExtraMax, &entry::squeezeVert, Writes::Target},
}};
// clang-format on

int findEffect(std::string_view text)
{
    for (int i = 0; i < kEffectCount; ++i)
        if (text == effectTable[i].text)
            return i;
    return -1;
}

} // namespace fx
