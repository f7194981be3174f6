#include "fx/effects/column_drops.h"
#include "fx/effects/column_kernels.h"
#include "imaging/row_view.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// The column-drop kernel moves pixels down their columns in place. At every level it is
// checked against the rule applied from an untouched copy, on awkward sizes: one column, odd
// widths, widths around the 16-pixel steps, tall thin pictures, bands that start and end
// inside a step. Every byte is compared, row padding included.
namespace {

using DropKernel = std::function<void(const imaging::RowView &, const int *, int, int, int, int)>;

struct DropKernelCase
{
    const char *name;
    DropKernel kernel;
};

DropKernel dropKernelOf(imaging::SimdLevel level)
{
    return [kernels = fx::columnKernelsFor(level)](const imaging::RowView &view, const int *drops,
                                                   int firstSource, int lastSource, int first,
                                                   int end) {
        kernels.dropColumns(view.bits, view.stride, view.height, drops, firstSource, lastSource,
                            first, end);
    };
}

// The kernel of every level this processor runs.
std::vector<DropKernelCase> dropKernels()
{
    std::vector<DropKernelCase> kernels;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        kernels.push_back({imaging::simdLevelName(level), dropKernelOf(level)});
    return kernels;
}

// Random bytes viewed as a picture whose rows lie `padding` bytes apart beyond their pixels.
struct DropsPicture
{
    DropsPicture(int width, int height, int padding, unsigned seed)
        : bytes(static_cast<std::size_t>(3 * width + padding) * height)
        , view {nullptr, width, height, 3 * width + padding}
    {
        std::mt19937 random(seed);
        for (std::uint8_t &byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        view.bits = bytes.data();
    }

    std::vector<std::uint8_t> bytes;
    imaging::RowView view;
};

// Pixel (x, y) takes pixel (x, y - drops[x]) of the original where that row lies in
// firstSource .. lastSource, for the columns first .. end - 1; all else stays.
std::vector<std::uint8_t> droppedByRule(const std::vector<std::uint8_t> &original,
                                        const imaging::RowView &view, const std::vector<int> &drops,
                                        int firstSource, int lastSource, int first, int end)
{
    std::vector<std::uint8_t> result = original;
    for (int x = first; x < end; ++x)
        for (int y = 0; y < view.height; ++y) {
            const int row = y - drops[x];
            if (row >= firstSource && row <= lastSource)
                std::memcpy(result.data() + y * view.stride + 3 * x,
                            original.data() + row * view.stride + 3 * x, 3);
        }
    return result;
}

enum class DropShape { Random, SawTooth, Wave };

std::vector<int> dropsShaped(DropShape shape, int width, int height, unsigned seed)
{
    std::vector<int> drops(width);
    std::mt19937 random(seed);
    const int depth = std::max(1, height / 3);
    for (int x = 0; x < width; ++x)
        switch (shape) {
        case DropShape::Random: // up to the whole height: some columns never move
            drops[x] = static_cast<int>(random() % height);
            break;
        case DropShape::SawTooth:
            drops[x] = x % (depth + 1);
            break;
        case DropShape::Wave:
            drops[x] = depth
                + static_cast<int>(std::lrint(depth * std::sin(x * std::numbers::pi / 2 / depth)));
            break;
        }
    return drops;
}

TEST(ColumnDrops, BothWaysFollowTheRuleOnAwkwardSizes)
{
    struct Case
    {
        int width;
        int height;
        int padding;
        int firstSource;
        int lastSource; // below height - 1: the vector way reads a byte past each pixel
    };
    const Case cases[] = {
        {1, 2, 1, 0, 0},    {1, 40, 0, 0, 38},   {2, 300, 2, 10, 250}, {15, 9, 0, 2, 5},
        {16, 16, 0, 0, 14}, {17, 5, 3, 0, 3},    {31, 64, 1, 20, 40},  {48, 9, 0, 1, 7},
        {50, 33, 2, 5, 27}, {130, 17, 0, 0, 15}, {3, 7, 0, 6, 5},
    };
    for (const DropKernelCase &way : dropKernels())
        for (const Case &c : cases)
            for (DropShape shape : {DropShape::Random, DropShape::SawTooth, DropShape::Wave})
                // The whole width, and a band that starts and ends inside a 16-pixel step.
                for (const auto &[first, end] :
                     {std::pair {0, c.width}, std::pair {std::min(5, c.width - 1), c.width - 1}}) {
                    DropsPicture picture(c.width, c.height, c.padding, c.width * 31 + c.height);
                    const std::vector<int> drops
                        = dropsShaped(shape, c.width, c.height, c.height * 7 + c.width);
                    const std::vector<std::uint8_t> expected
                        = droppedByRule(picture.bytes, picture.view, drops, c.firstSource,
                                        c.lastSource, first, end);
                    way.kernel(picture.view, drops.data(), c.firstSource, c.lastSource, first, end);
                    EXPECT_EQ(picture.bytes, expected)
                        << way.name << " " << c.width << "x" << c.height << " shape "
                        << static_cast<int>(shape) << " columns " << first << ".." << end;
                }
}

// A picture whose last byte is the last before an unreadable page.
class DropsAtTheEdge
{
public:
    DropsAtTheEdge(int width, int height)
        : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
        , pictureBytes_(static_cast<std::size_t>(3 * width) * height)
    {
        const std::size_t readable = (pictureBytes_ + pageSize_ - 1) / pageSize_ * pageSize_;
        mapped_ = static_cast<std::uint8_t *>(mmap(nullptr, readable + pageSize_,
                                                   PROT_READ | PROT_WRITE,
                                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mappedBytes_ = readable + pageSize_;
        if (mapped_ == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        mprotect(mapped_ + readable, pageSize_, PROT_NONE);
        view = {mapped_ + readable - pictureBytes_, width, height, 3 * width};
        for (std::size_t i = 0; i < pictureBytes_; ++i)
            view.bits[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    ~DropsAtTheEdge() { munmap(mapped_, mappedBytes_); }
    DropsAtTheEdge(const DropsAtTheEdge &) = delete;
    DropsAtTheEdge &operator=(const DropsAtTheEdge &) = delete;

    std::vector<std::uint8_t> bytes() const { return {view.bits, view.bits + pictureBytes_}; }

    imaging::RowView view;

private:
    std::size_t pageSize_;
    std::size_t pictureBytes_;
    std::uint8_t *mapped_ = nullptr;
    std::size_t mappedBytes_ = 0;
};

// The vector way reads the byte after each pixel: from the row above the last it stays
// inside the picture, and a source range that takes in the last row goes the plain way.
TEST(ColumnDrops, NothingIsReadPastTheLastPixel)
{
    struct Case
    {
        DropKernel kernel;
        int lastSourceBelowBottom; // lastSource = height - 1 - this
    };
    std::vector<Case> cases {{fx::dropColumns, 0}, {fx::dropColumns, 1}};
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        for (const int below : {0, 1})
            cases.push_back({dropKernelOf(level), below});
    for (const Case &c : cases)
        for (int width : {1, 16, 37}) {
            DropsAtTheEdge picture(width, 6);
            const std::vector<int> drops(width, 0); // the last source row onto itself
            const std::vector<int> deeper(width, 1);
            const int lastSource = picture.view.height - 1 - c.lastSourceBelowBottom;
            for (const std::vector<int> *d : {&drops, &deeper}) {
                const std::vector<std::uint8_t> before = picture.bytes();
                c.kernel(picture.view, d->data(), 0, lastSource, 0, width);
                EXPECT_EQ(picture.bytes(),
                          droppedByRule(before, picture.view, *d, 0, lastSource, 0, width))
                    << width << " last source " << lastSource;
            }
        }
}

} // namespace
