#pragma once

#include "imaging/stretch_kernels.h"

#include <cstdint>
#include <vector>

namespace imaging {

// Copies the pixels of a source row at fixed byte offsets (three times the source column of
// each target pixel) to the consecutive pixels of a target row, for as many rows as wanted:
// the work that depends only on the offsets is done once. Where the kernels have byte
// permutes, each step of 16 target pixels whose sources lie within 128 bytes is one
// permutation; the others, and every other level, copy pixel by pixel.
class ColumnGather
{
public:
    enum class Path { Fastest, Plain };

    // Only the bytes of the source pixels named are read.
    explicit ColumnGather(std::vector<int> offsets, Path path = Path::Fastest,
                          const StretchKernels &kernels = stretchKernels());

    void copyRow(const std::uint8_t *in, std::uint8_t *out) const;
    // Only target pixels first .. end - 1; `out` still points at target pixel 0.
    void copyPixels(const std::uint8_t *in, std::uint8_t *out, int first, int end) const;

private:
    std::vector<int> offsets_;
    StretchKernels kernels_;
    bool wide_ = false;
    std::vector<GatherStep> steps_; // one per 16 target pixels when wide_
    std::vector<std::uint8_t> indices_; // 64 permutation indices per step
};

} // namespace imaging
