#pragma once

#include "fx/effect_pictures.h"

#include <array>
#include <string_view>

namespace fx {

using Routine = void (*)(const Pictures &pictures, int s, int e);

// Which picture the dispatcher shows after the routine returns.
enum class Writes { Working, Target };

// One row of the effects list, the one place an effect is described: its text, the slider's
// range and start position, the extra bar's range, the picture it writes, and the routine
// call that turns the slider position s and the extra bar position e into that routine's
// inputs (mode, channel, scale).
struct EffectEntry
{
    const char *text;
    int sliderMin;
    int sliderMax;
    int sliderStart;
    int extraMin;
    int extraMax;
    Writes writes;
    Routine routine;
};

constexpr int kEffectCount = 53;
extern const std::array<EffectEntry, kEffectCount> effectTable;

// Index of the entry whose list text is exactly text, or -1.
int findEffect(std::string_view text);

} // namespace fx
