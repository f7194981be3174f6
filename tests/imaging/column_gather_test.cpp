/*
 * Checks ColumnGather byte for byte against a plain loop that copies three bytes per target pixel.
 * The helpers make the inputs: offset lists that stretch, mirror or scatter a row, and a source
 * row placed right against a protected page. For each case the expected row is built once; then
 * each level from runnableLevels() gets its own gather over the same offsets, which copies the
 * whole row and afterwards parts of it. Target buffers are longer than the row and filled
 * beforehand, so a stray write fails the comparison just as a wrong pixel does.
 */
#include "imaging/column_gather.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Copying a row by column offsets at every level against the rule, out[i] = in[offset[i]]:
// widths around the 16-pixel steps, sources nearer and farther apart than one permutation
// reaches, mirrored order, and a source row whose last byte is the last readable one.
namespace {

// A source row whose last byte sits just before a page that cannot be read.
class GuardedRow
{
public:
    explicit GuardedRow(const std::vector<std::uint8_t> &bytes)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // The data rounded up to whole pages, plus one page for the guard. With 4096-byte pages,
        // 111 bytes give (111 + 4095) / 4096 + 1 = 2 pages, and the row starts at byte 4096 - 111
        // = 3985.
        const std::size_t pages = (bytes.size() + page - 1) / page + 1;
        size_ = pages * page;
        void *memory
            = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Nothing is mapped at this point, and the destructor does not run for an object whose
        // constructor throws.
        if (memory == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        base_ = static_cast<std::uint8_t *>(memory);
        // mprotect needs a page-aligned address; this is one because size_ is a multiple of the
        // page size.
        mprotect(base_ + size_ - page, page, PROT_NONE);
        row_ = base_ + size_ - page - bytes.size();
        std::memcpy(row_, bytes.data(), bytes.size());
    }
    ~GuardedRow() { munmap(base_, size_); }
    // A copy would unmap the same range a second time.
    GuardedRow(const GuardedRow &) = delete;
    GuardedRow &operator=(const GuardedRow &) = delete;

    const std::uint8_t *row() const { return row_; }

private:
    std::uint8_t *base_ = nullptr;
    std::uint8_t *row_ = nullptr;
    std::size_t size_ = 0;
};

// Target pixel d of dstW shows source column (2 d + 1) srcW / (2 dstW), mirrored or not.
std::vector<int> stretchedOffsets(int srcW, int dstW, bool mirrored)
{
    std::vector<int> offsets(dstW);
    for (int d = 0; d < dstW; ++d) {
        // Since 2 d + 1 is less than 2 dstW, s stays below srcW. Going from 17 to 15 columns, d =
        // 14 gives 29 * 17 / 30 = 16, the last column.
        const int s
            = static_cast<int>((2 * std::int64_t {d} + 1) * srcW / (2 * std::int64_t {dstW}));
        // Offsets count bytes, three to a pixel: mirrored from 1920 columns, s = 0 becomes 3 *
        // 1919 = 5757.
        offsets[d] = 3 * (mirrored ? srcW - 1 - s : s);
    }
    return offsets;
}

// Columns in no order, with repeats possible; a fixed seed gives the same list on each run.
std::vector<int> scatteredOffsets(int srcW, int dstW, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int> offsets(dstW);
    for (int &offset : offsets)
        offset = 3 * static_cast<int>(random() % srcW);
    return offsets;
}

} // namespace

TEST(ColumnGather, BothPathsCopyTheNamedPixels)
{
    const struct
    {
        const char *name;
        int sourceWidth;
        std::vector<int> offsets;
    } cases[] = {
        {"one pixel", 1, stretchedOffsets(1, 1, false)},
        {"one pixel widened", 1, stretchedOffsets(1, 37, false)},
        {"squeezed by a third", 1920, stretchedOffsets(1920, 1410, false)},
        {"squeezed, mirrored", 1920, stretchedOffsets(1920, 1410, true)},
        {"odd width", 45, stretchedOffsets(45, 33, false)},
        {"fifteen", 17, stretchedOffsets(17, 15, false)},
        {"sixteen", 16, stretchedOffsets(16, 16, true)},
        {"seventeen", 23, stretchedOffsets(23, 17, false)},
        {"doubled", 40, stretchedOffsets(40, 80, false)},
        {"beyond one permutation", 300, stretchedOffsets(300, 31, false)},
        {"just within one permutation", 42, stretchedOffsets(42, 16, false)},
        {"scattered", 200, scatteredOffsets(200, 70, 3)},
        {"scattered nearby", 20, scatteredOffsets(20, 53, 4)},
    };
    for (const auto &c : cases) {
        std::mt19937 random(11);
        std::vector<std::uint8_t> source(3 * static_cast<std::size_t>(c.sourceWidth));
        for (std::uint8_t &byte : source)
            byte = static_cast<std::uint8_t>(random());
        const GuardedRow guarded(source);

        const std::size_t targetBytes = 3 * c.offsets.size();
        // The 64 bytes after the row must keep their 0xA5, as whole vectors are compared.
        std::vector<std::uint8_t> expected(targetBytes + 64, 0xA5);
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            std::memcpy(expected.data() + 3 * i, source.data() + c.offsets[i], 3);

        for (const imaging::SimdLevel level : simdtest::runnableLevels()) {
            const imaging::ColumnGather gather(c.offsets, imaging::ColumnGather::Path::Fastest,
                                               imaging::stretchKernelsFor(level));
            std::vector<std::uint8_t> target(targetBytes + 64, 0xA5);
            gather.copyRow(guarded.row(), target.data());
            // Twice: the work done once for the offsets serves every row.
            gather.copyRow(guarded.row(), target.data());
            const std::string pathName = std::string(" ") + imaging::simdLevelName(level);
            EXPECT_EQ(target, expected) << c.name << pathName;

            // Part of a row: the ends of steps cut off, one pixel, none.
            const int count = static_cast<int>(c.offsets.size());
            // For 16 pixels these are 1..15, 5..10, 15..16 and the empty 8..8. For a single pixel
            // the first would be 1..0, which the check below skips.
            const std::pair<int, int> ranges[] = {{1, count - 1},
                                                  {count / 3, 2 * count / 3},
                                                  {count - 1, count},
                                                  {count / 2, count / 2}};
            for (const auto &[first, end] : ranges) {
                if (first < 0 || first > end)
                    continue;
                std::vector<std::uint8_t> part(targetBytes + 64, 0xA5);
                gather.copyPixels(guarded.row(), part.data(), first, end);
                std::vector<std::uint8_t> expectedPart(targetBytes + 64, 0xA5);
                // Pixels of a part land where they would in the full row, so the target pointer
                // passed is the row's start and bytes on both sides stay 0xA5.
                std::copy(expected.begin() + 3 * first, expected.begin() + 3 * end,
                          expectedPart.begin() + 3 * first);
                EXPECT_EQ(part, expectedPart) << c.name << pathName << " " << first << ".." << end;
            }
        }
    }
}
