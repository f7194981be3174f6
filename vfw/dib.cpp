/*
 * Reads a stream's format block into a DibFormat and turns stored uncompressed frames into packed
 * bottom-up bitmaps. parseDibFormat comes first: its limits on sides, pixels and bytes keep the
 * later size arithmetic in range. unpackPlainFrame then fills a PackedDib, whose reset lays out
 * header, colours and pixels in one buffer that is reused from frame to frame. expandToBgr24 takes
 * such bottom-up pixels and looks their colours up in the palette.
 */
#include "vfw/dib.h"

#include "vfw/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace vfw {
namespace {

// Frames larger than this are not believed, whatever the header says.
constexpr std::size_t maxImageBytes = std::size_t(1) << 30;

struct Channel
{
    // The members are initialised in this order, and max needs shift: a mask of 0x7E0 gives shift
    // 5 and max 63.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // A mask of 0 has 32 trailing zeros, and shifting a 32-bit value that far is undefined, so
    // shift stays 0 then.
    explicit Channel(std::uint32_t mask)
        : mask(mask)
        , shift(mask ? std::countr_zero(mask) : 0)
        , max(mask >> shift)
    { }
    std::uint8_t of(std::uint32_t pixel) const
    {
        // Scales to 0..255, rounding down: 32 of 63 becomes 129. An empty mask gives 0 instead of
        // a division by zero.
        return max ? std::uint8_t(((pixel & mask) >> shift) * 255u / max) : 0;
    }
};

} // namespace

std::size_t DibFormat::stride() const
{
    return dibStride(width(), header.biBitCount);
}

bool DibFormat::isPlainRgb() const
{
    const int bits = header.biBitCount;
    if (header.biCompression == BI_RGB)
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // At most 32 bits, because unpackPlainFrame copies each masked pixel into a 32-bit value.
    if (header.biCompression == BI_BITFIELDS)
        return bits == 16 || bits == 32;
    return false;
}

std::optional<std::string> frameLimitProblem(int width, int height)
{
    // Widened before multiplying, as 65536 x 65536 does not fit in a 32-bit int.
    if (width <= maxFrameSide && height <= maxFrameSide
        && std::int64_t(width) * height <= maxFramePixels)
        return std::nullopt;
    return "a frame of " + std::to_string(width) + " x " + std::to_string(height)
        + " pixels is larger than a video frame can be: at most " + std::to_string(maxFramePixels)
        + " pixels (as 8192 x 4608) and " + std::to_string(maxFrameSide) + " on a side";
}

std::optional<DibFormat> parseDibFormat(const std::vector<std::uint8_t> &format)
{
    if (format.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    DibFormat dib;
    std::memcpy(&dib.header, format.data(), sizeof dib.header);
    const BITMAPINFOHEADER &h = dib.header;
    // The lower bound on biHeight is tested before std::abs, which overflows on the smallest int.
    if (h.biWidth <= 0 || h.biWidth > maxFrameSide || h.biHeight == 0 || h.biHeight > maxFrameSide
        || h.biHeight < -maxFrameSide || h.biBitCount > 64
        || std::int64_t(h.biWidth) * std::abs(h.biHeight) > maxFramePixels)
        return std::nullopt;
    if (dib.isPlainRgb() && dib.imageSize() > maxImageBytes)
        return std::nullopt;
    // A biSize below the header's own size must not place the colours inside the header.
    const std::size_t tableOffset = std::max<std::size_t>(h.biSize, sizeof h);
    if (h.biCompression == BI_BITFIELDS) {
        ByteReader reader(format.data(), format.size());
        reader.skip(sizeof h);
        for (std::uint32_t &mask : dib.masks)
            mask = reader.u32();
        if (!reader.good())
            return std::nullopt;
    } else if (h.biBitCount <= 8 && h.biBitCount > 0) {
        const std::uint32_t most = 1u << h.biBitCount;
        // 0 stands for a full table; at 8 bits a count of 300 is cut to 256.
        const std::uint32_t entries = h.biClrUsed ? std::min(h.biClrUsed, most) : most;
        dib.palette.resize(entries);
        if (tableOffset < format.size()) {
            // A short block fills only the first colours: 100 bytes left give 25, and the rest
            // keep their default.
            const std::size_t available = (format.size() - tableOffset) / sizeof(RGBQUAD);
            std::memcpy(dib.palette.data(), format.data() + tableOffset,
                        std::min<std::size_t>(available, entries) * sizeof(RGBQUAD));
        }
    }
    return dib;
}

namespace {

// A frame's memory is touched first by the zero fill. Page by page that is thousands of
// faults for a large frame, which can take longer than a frame period; in huge pages, few.
void reserveInHugePages(std::vector<std::uint8_t> &bytes, std::size_t size)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // From two huge pages up, at least one whole aligned page lies inside, wherever the buffer
    // starts.
    if (bytes.capacity() >= size || size < 2 * hugePage)
        return;
    // Reserving allocates without the zero fill, so the advice precedes the first touch of the new
    // pages; the resize in reset then stays in this block.
    bytes.reserve(size);
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    // Rounded inwards so that only whole pages of this buffer are advised: 6 MiB starting at 5 MiB
    // gives 6 to 10 MiB.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (begin + size) & ~(hugePage - 1);
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

} // namespace

// header.biSizeImage decides the size of the pixel area, so the caller sets it beforehand. Pixels
// kept from an earlier frame are not cleared. header must not lie in this object's own bytes,
// since the resize may move them before it is copied.
void PackedDib::reset(const BITMAPINFOHEADER &header, const std::vector<RGBQUAD> &palette)
{
    pixelOffset = sizeof header + palette.size() * sizeof(RGBQUAD);
    reserveInHugePages(bytes, pixelOffset + header.biSizeImage);
    bytes.resize(pixelOffset + header.biSizeImage);
    BITMAPINFOHEADER packed = header;
    packed.biSize = sizeof header;
    packed.biClrUsed = std::uint32_t(palette.size());
    std::memcpy(bytes.data(), &packed, sizeof packed);
    if (!palette.empty())
        std::memcpy(bytes.data() + sizeof packed, palette.data(), palette.size() * sizeof(RGBQUAD));
}

bool unpackPlainFrame(const DibFormat &format, const std::uint8_t *data, std::size_t size,
                      PackedDib &out)
{
    const std::size_t stride = format.stride();
    const int height = format.height();
    if (size < format.imageSize())
        return false;
    BITMAPINFOHEADER header = format.header;
    header.biHeight = height;
    header.biCompression = BI_RGB;
    header.biClrImportant = 0;
    if (format.header.biCompression == BI_BITFIELDS) {
        header.biBitCount = 24;
        header.biSizeImage = std::uint32_t(dibStride(format.width(), 24) * std::size_t(height));
        out.reset(header, {});
        const Channel red(format.masks[0]), green(format.masks[1]), blue(format.masks[2]);
        const std::size_t outStride = dibStride(format.width(), 24);
        const int bytesPerPixel = format.header.biBitCount / 8;
        for (int y = 0; y < height; ++y) {
            // Output rows run from the bottom up, so in a top-down frame of 4 rows, output row 0
            // reads stored row 3.
            const std::uint8_t *in
                = data + std::size_t(format.topDown() ? height - 1 - y : y) * stride;
            std::uint8_t *row = out.pixels() + std::size_t(y) * outStride;
            for (int x = 0; x < format.width(); ++x) {
                // Cleared first because a 16-bit pixel fills only two of the four bytes.
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, in + x * bytesPerPixel, std::size_t(bytesPerPixel));
                row[3 * x] = blue.of(pixel);
                row[3 * x + 1] = green.of(pixel);
                row[3 * x + 2] = red.of(pixel);
            }
        }
        return true;
    }
    // Computed here because reset sizes the buffer by it, and the stored header may hold another
    // value.
    header.biSizeImage = std::uint32_t(format.imageSize());
    out.reset(header, format.palette);
    if (!format.topDown()) {
        std::memcpy(out.pixels(), data, format.imageSize());
        return true;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(out.pixels() + std::size_t(y) * stride,
                    data + std::size_t(height - 1 - y) * stride, stride);
    return true;
}

std::vector<std::uint8_t> expandToBgr24(const DibFormat &format, const std::uint8_t *pixels)
{
    const int width = format.width(), height = format.height();
    const int bits = format.header.biBitCount;
    const std::size_t inStride = format.stride();
    const std::size_t outStride = dibStride(width, 24);
    // Zero filled, so pixels whose index has no colour stay black.
    std::vector<std::uint8_t> out(outStride * std::size_t(height));
    const std::size_t colours = format.palette.size();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *in = pixels + std::size_t(y) * inStride;
        std::uint8_t *row = out.data() + std::size_t(y) * outStride;
        for (int x = 0; x < width; ++x) {
            const int bitOffset = x * bits;
            // The leftmost pixel sits in the high bits: at 4 bits, x = 3 starts at bit 12, so byte
            // 1 is shifted by 0 and masked with 15.
            const unsigned index
                = (in[bitOffset / 8] >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
            if (index < colours) {
                const RGBQUAD &colour = format.palette[index];
                row[3 * x] = colour.rgbBlue;
                row[3 * x + 1] = colour.rgbGreen;
                row[3 * x + 2] = colour.rgbRed;
            }
        }
    }
    return out;
}

} // namespace vfw
