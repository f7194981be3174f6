/*
 * Runs each entry of the effect table on tiny pictures at the limits of its controls and checks
 * that nothing is written outside them. Each run gets four fresh GuardedPicture buffers, passes
 * their views to the routine, then scans the guard bytes for changes.
 */
#include "fx/effect_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A picture inside a buffer with guard bytes before, after and at the end of every row,
// so a write outside the picture shows up as a changed guard.
class GuardedPicture
{
public:
    // Rows get different values, wrapping at 256: a fill of 255 gives 255, 36, 73.
    GuardedPicture(int width, int height, std::uint8_t fill)
        : width_(width)
        , height_(height)
        , stride_(3 * width + kRowGuard)
        , bytes_(kBandGuard * 2 + stride_ * height, kGuard)
    {
        for (int y = 0; y < height; ++y)
            std::fill_n(row(y), 3 * width, static_cast<std::uint8_t>(fill + 37 * y));
    }

    imaging::RowView view() { return {row(0), width_, height_, stride_}; }

    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            // The signed offset counts from the first pixel, so the front band is negative. It
            // needs its own test, because a negative remainder would also be below 3 * width_. At
            // width 1 the stride is 10: offsets 0 to 2 are pixels, 3 to 9 guards.
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(i) - kBandGuard;
            const bool inside
                = offset >= 0 && offset < stride_ * height_ && offset % stride_ < 3 * width_;
            if (!inside && bytes_[i] != kGuard)
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint8_t kGuard = 0xA5;
    // Makes the stride differ from 3 * width, so stepping rows by width alone lands on guards.
    static constexpr int kRowGuard = 7;
    static constexpr int kBandGuard = 64;

    std::uint8_t *row(int y) { return bytes_.data() + kBandGuard + y * stride_; }

    int width_;
    int height_;
    // Must stay declared before bytes_, whose size is computed from it during construction.
    std::ptrdiff_t stride_;
    std::vector<std::uint8_t> bytes_;
};

// Every entry, on the smallest pictures, at every boundary position of its controls:
// it finishes and writes only inside the pictures.
TEST(EffectsOnTinyPictures, StayInsideThePicturesAtEveryBoundaryPosition)
{
    for (const QSize size : {QSize(1, 1), QSize(1, 5), QSize(5, 1), QSize(2, 2), QSize(4, 3)})
        for (const fx::EffectEntry &entry : fx::effectTable)
            for (int s : {entry.sliderMin, entry.sliderStart, entry.sliderMax})
                for (int e : {entry.extraMin, 1, entry.extraMax}) {
                    // The fixed value 1 may lie below an entry's minimum.
                    if (e < entry.extraMin)
                        continue;
                    GuardedPicture source(size.width(), size.height(), 40);
                    GuardedPicture map(size.width(), size.height(), 90);
                    GuardedPicture working(size.width(), size.height(), 40);
                    GuardedPicture target(size.width(), size.height(), 255);
                    const fx::Pictures pictures {source.view(), map.view(), working.view(),
                                                 target.view()};
                    entry.routine(pictures, s, e);
                    // Inputs are checked too, since the routine receives all four views.
                    const bool intact = source.guardsIntact() && map.guardsIntact()
                        && working.guardsIntact() && target.guardsIntact();
                    EXPECT_TRUE(intact) << entry.text << " " << size.width() << "x" << size.height()
                                        << " s=" << s << " e=" << e;
                }
}

} // namespace
