#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

// Copies the pixels of a source row at fixed byte offsets (three times the source column of
// each target pixel) to the consecutive pixels of a target row, for as many rows as wanted:
// the work that depends only on the offsets is done once. Where the processor has AVX-512
// VBMI, each step of 16 target pixels whose sources lie within 128 bytes is one byte
// permutation; the others, and every other processor, copy pixel by pixel.
class ColumnGather
{
public:
    enum class Path { Fastest, Plain };

    // Only the bytes of the source pixels named are read.
    explicit ColumnGather(std::vector<int> offsets, Path path = Path::Fastest);

    void copyRow(const std::uint8_t *in, std::uint8_t *out) const;
    // Only target pixels first .. end - 1; `out` still points at target pixel 0.
    void copyPixels(const std::uint8_t *in, std::uint8_t *out, int first, int end) const;

private:
    // Sixteen target pixels (fewer at the end) as one permutation of the source bytes from
    // `first` on.
    struct Step
    {
        int first;
        std::uint64_t lowBytes; // source bytes first .. first + 63 to load
        std::uint64_t highBytes; // and first + 64 .. first + 127
    };

    void copyStepsPlain(const std::uint8_t *in, std::uint8_t *out, int firstPixel,
                        int endPixel) const;
    void planSteps();
    void copyStepsWide(const std::uint8_t *in, std::uint8_t *out, int firstStep, int endStep) const;

    std::vector<int> offsets_;
    bool wide_ = false;
    std::vector<Step> steps_; // one per 16 target pixels when wide_, first < 0 where too spread
    std::vector<std::uint8_t> indices_; // 64 permutation indices per step
};

} // namespace imaging
