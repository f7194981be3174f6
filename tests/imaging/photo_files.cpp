/*
 * Builds HEIF files and EXIF blocks in memory, so a test can choose the exact picture, orientation
 * and capture-time fields. One half drives libheif: each picture is encoded into one shared
 * context, which is then written through a callback into a byte array, and libheif errors become
 * exceptions. The other half puts together a TIFF structure in either byte order, whose bytes can
 * serve as a picture's EXIF or be spliced into an existing JPEG.
 */
#include "tests/imaging/photo_files.h"

#include <libheif/heif.h>

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

void check(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("libheif: ") + error.message);
}

// Writer callback for libheif: encodeHeif passes its output array as userdata, and each chunk is
// appended in the order it arrives. An Ok code tells libheif to carry on.
heif_error appendBytes(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void encodeOne(heif_context *context, heif_encoder *encoder, const HeifPictureToWrite &write)
{
    const QImage rgb = write.picture.convertToFormat(QImage::Format_RGB888);
    heif_image *image = nullptr;
    check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                            heif_chroma_interleaved_RGB, &image));
    check(heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8));
    int stride = 0;
    std::uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because both the QImage and the libheif plane may pad their
    // rows, so their strides can differ. Just the three bytes per pixel are copied.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(write.orientation);
    heif_image_handle *handle = nullptr;
    // The result is kept and checked after the options and image are released, so a failed encode
    // does not leak them when check throws.
    const heif_error encoded = heif_context_encode_image(context, image, encoder, options, &handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    check(encoded);
    // The metadata attaches to an encoded picture, so this has to come after the encode and before
    // the handle is released.
    if (!write.exif.isEmpty())
        check(heif_context_add_exif_metadata(context, handle, write.exif.constData(),
                                             int(write.exif.size())));
    heif_image_handle_release(handle);
}

QByteArray u16(unsigned value, bool bigEndian)
{
    const char low = char(value & 0xFF), high = char(value >> 8 & 0xFF);
    QByteArray bytes;
    bytes.append(bigEndian ? high : low);
    bytes.append(bigEndian ? low : high);
    return bytes;
}

// Splits the value into halves and orders them like the bytes inside each: 26 becomes 00 00 00 1A
// big-endian and 1A 00 00 00 little-endian.
QByteArray u32(std::uint32_t value, bool bigEndian)
{
    return bigEndian ? u16(value >> 16, true) + u16(value & 0xFFFF, true)
                     : u16(value & 0xFFFF, false) + u16(value >> 16, false);
}

} // namespace

QByteArray encodeHeif(const std::vector<HeifPictureToWrite> &pictures, HeifCodec codec)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    QByteArray file;
    try {
        check(heif_context_get_encoder_for_format(
            context, codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1,
            &encoder));
        check(heif_encoder_set_lossy_quality(encoder, 95));
        for (const HeifPictureToWrite &picture : pictures)
            encodeOne(context, encoder, picture);
        heif_writer writer {1, appendBytes};
        check(heif_context_write(context, &writer, &file));
    } catch (...) {
        // The encoder is still null when the lookup itself threw.
        if (encoder)
            heif_encoder_release(encoder);
        heif_context_free(context);
        throw;
    }
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

QByteArray exifTiff(const CaptureFields &fields)
{
    const bool be = fields.bigEndian;
    struct Tag
    {
        unsigned tag;
        const std::optional<std::string> &text;
    };
    // TIFF wants directory entries in ascending tag order, so the table is sorted by tag and not
    // by the order of the fields.
    const Tag tags[] = {{0x9003, fields.dateTimeOriginal},
                        {0x9011, fields.offsetTimeOriginal},
                        {0x9291, fields.subSecTimeOriginal}};
    int count = 0;
    for (const Tag &tag : tags)
        count += tag.text.has_value();
    // Header, first directory (one entry: the EXIF pointer), EXIF directory, then the texts.
    const std::uint32_t exifDirectory = 8 + 2 + 12 + 4;
    // Offset of the first text that does not fit in its entry. The EXIF directory starts at 26, so
    // with three fields the texts begin at 26 + 2 + 36 + 4 = 68.
    std::uint32_t textAt = exifDirectory + 2 + 12 * std::uint32_t(count) + 4;
    QByteArray tiff = QByteArray(be ? "MM\0*" : "II*\0", 4) + u32(8, be);
    tiff += u16(1, be) + u16(0x8769, be) + u16(4, be) + u32(1, be) + u32(exifDirectory, be);
    tiff += u32(0, be);
    tiff += u16(unsigned(count), be);
    QByteArray texts;
    for (const Tag &tag : tags) {
        if (!tag.text)
            continue;
        QByteArray text = QByteArray::fromStdString(*tag.text);
        text.append('\0');
        tiff += u16(tag.tag, be) + u16(2, be) + u32(std::uint32_t(text.size()), be);
        // A value of up to four bytes, the closing NUL included, sits in the entry itself: "123"
        // is stored inline, while a 19-character date takes 20 bytes and is stored by offset.
        if (text.size() <= 4) {
            tiff += text.leftJustified(4, '\0');
        } else {
            tiff += u32(textAt + std::uint32_t(texts.size()), be);
            texts += text;
        }
    }
    tiff += u32(0, be);
    return tiff + texts;
}

QByteArray jpegWithExif(const QByteArray &jpeg, const QByteArray &tiff)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: an 88-byte TIFF gives a
    // 94-byte payload and a length of 96.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}
