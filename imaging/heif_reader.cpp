/*
 * Reads HEIF files through libheif, giving the decoded pictures, their number or their EXIF
 * blocks. Each request opens its own context on the caller's bytes, collects handles to the
 * top-level pictures and works through them in that order. Sizes are checked on the handles,
 * before any pixels are decoded. The libheif objects sit in owning pointers, so an exception on
 * the way releases them, and libheif's error codes become exceptions except where EXIF data is
 * merely absent or unreadable.
 */
#include "imaging/heif_reader.h"

#include "imaging/error.h"

#include <libheif/heif.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace imaging {
namespace {

constexpr std::int64_t maxPixels = std::int64_t(1) << 28; // per picture
constexpr std::int64_t maxFilePixels = std::int64_t(1) << 29; // all pictures of a file
// libheif's own limit on either side, checked before any picture is decoded.
constexpr int maxSide = 1 << 16;

struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease
{
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease
{
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<const heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<const heif_image, ImageRelease>;

// Turns a libheif result into an exception, with a general text when the library gives none.
void check(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        throw pictoreel::Error(error.message && *error.message ? error.message
                                                               : "the HEIF file is malformed");
}

// The context reads from `data`, which must outlive it.
Context openContext(const QByteArray &data)
{
    if (!looksLikeHeif(data))
        throw pictoreel::Error("not a HEIF file");
    Context context(heif_context_alloc());
    if (!context)
        throw std::bad_alloc();
    // Set before reading, so that the limit already applies while the file is parsed.
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    check(heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                     std::size_t(data.size()), nullptr));
    return context;
}

std::vector<Handle> topLevelPictures(heif_context *context)
{
    const int count = heif_context_get_number_of_top_level_images(context);
    if (count <= 0)
        throw pictoreel::Error("the HEIF file holds no picture");
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_context_get_list_of_top_level_image_IDs(context, ids.data(), count);
    std::vector<Handle> handles;
    for (heif_item_id id : ids) {
        heif_image_handle *handle = nullptr;
        check(heif_context_get_image_handle(context, id, &handle));
        // Each handle gets its owner before the next one is requested, so a failure on a later
        // picture releases the earlier ones.
        handles.emplace_back(handle);
    }
    return handles;
}

// Its pixels, refused before anything is decoded when there are too many.
std::int64_t checkedPixels(const heif_image_handle *handle)
{
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    // Multiplied in 64 bits, as two large int sides would overflow. 16384x16384 is exactly 2^28
    // and passes; 20000x15000 is 300,000,000 and is refused.
    const std::int64_t pixels = std::int64_t(width) * height;
    if (width <= 0 || height <= 0)
        throw pictoreel::Error("the picture size is invalid");
    if (pixels > maxPixels)
        throw pictoreel::Error("the HEIF picture of " + std::to_string(width) + "x"
                               + std::to_string(height) + " pixels is too large");
    return pixels;
}

// Asks libheif for interleaved 8-bit RGB, or RGBA when there is transparency to blend. Null
// options mean the library's defaults, under which the file's rotation and mirroring are applied.
QImage decodePicture(const heif_image_handle *handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image *decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            nullptr));
    // Owns the decoded image from here on, so the throws below release it.
    const Image image(decoded);
    // Taken from the decoded image and not from the handle, since these sizes bound the copy
    // loops.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t *plane
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        throw pictoreel::Error("the HEIF picture could not be decoded");
    QImage picture(width, height, QImage::Format_RGB888);
    if (picture.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
        // Both sides pad their rows independently: a QImage row of 5 pixels holds 15 bytes in 16,
        // and libheif reports its own stride. Rows are therefore copied one at a time.
        const std::uint8_t *in = plane + std::ptrdiff_t(y) * stride;
        std::uint8_t *out = picture.scanLine(y);
        // With alpha, adding 127 before dividing by 255 rounds to the nearest value: colour 200 at
        // opacity 128 gives (25600 + 127) / 255 = 100. Opacity 255 leaves the colour as it is and
        // 0 gives black.
        if (!alpha) {
            std::memcpy(out, in, std::size_t(width) * 3);
            continue;
        }
        // Over black: each colour weighted by its opacity.
        for (int x = 0; x < width; ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t((in[c] * in[3] + 127) / 255);
    }
    return picture;
}

// Returns the first EXIF block without its offset prefix. Missing, oversized or unreadable
// metadata gives an empty array instead of an exception, so the picture simply counts as having
// none.
QByteArray exifOf(const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return {};
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    // The block starts with four bytes giving the offset of the TIFF header after them.
    if (size < 4 || size > (std::size_t(1) << 26))
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(block.constData());
    // The offset is stored big-endian, so it is put together byte by byte.
    const std::uint32_t offset
        = std::uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    // The size is at least 4 here, so the subtraction cannot wrap.
    if (offset > size - 4)
        return {};
    // With an offset of 6 in a block of 100 bytes, the result starts at byte 10 and holds 90
    // bytes.
    return block.mid(qsizetype(4 + offset));
}

} // namespace

bool looksLikeHeif(const QByteArray &data)
{
    // An ftyp box needs 12 bytes to reach the end of its major brand: size, type and brand, four
    // bytes each.
    if (data.size() < 12)
        return false;
    // The length parameter is an int, so at most the first 1 MiB is passed; the brands stand at
    // the start of the file.
    const auto result
        = heif_check_filetype(reinterpret_cast<const std::uint8_t *>(data.constData()),
                              int(std::min<qsizetype>(data.size(), 1 << 20)));
    return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

std::vector<QImage> decodeHeifPictures(const QByteArray &data)
{
    const Context context = openContext(data);
    const std::vector<Handle> handles = topLevelPictures(context.get());
    // All sizes are added up before the first decode, so a file over the total is refused without
    // spending time or memory on its earlier pictures. Two pictures of 2^28 pixels just fit; any
    // further one does not.
    std::int64_t filePixels = 0;
    for (const Handle &handle : handles)
        filePixels += checkedPixels(handle.get());
    if (filePixels > maxFilePixels)
        throw pictoreel::Error("the pictures of the HEIF file are too large together");
    std::vector<QImage> pictures;
    for (const Handle &handle : handles)
        pictures.push_back(decodePicture(handle.get()));
    return pictures;
}

// Does not check picture sizes, so a file can be counted here and still be refused by
// decodeHeifPictures.
int heifPictureCount(const QByteArray &data)
{
    const Context context = openContext(data);
    return int(topLevelPictures(context.get()).size());
}

std::vector<QByteArray> heifExifBlocks(const QByteArray &data)
{
    const Context context = openContext(data);
    std::vector<QByteArray> blocks;
    // Adds an entry even when the block is empty, so that index i here and in decodeHeifPictures
    // means the same picture.
    for (const Handle &handle : topLevelPictures(context.get()))
        blocks.push_back(exifOf(handle.get()));
    return blocks;
}

} // namespace imaging
