#pragma once

#include <QString>
#include <cstdint>

namespace compose {

// The project settings that one composition run starts from; the window keeps one
// record from start to exit and the properties dialog edits a copy of it.
struct ProprietesAvi
{
    std::int32_t FramesPerSecond = 24;
    std::int32_t AviWidth = 0;
    std::int32_t AviHeight = 0;
    QString WaveFile;
    bool StretchToFrame = true;
    std::int32_t SameCount = 1;
    std::int32_t PixelBits = 24;
    bool AllSame = false; // "All Frames will appear the same number of times"

    bool operator==(const ProprietesAvi &) const = default;
};

} // namespace compose
