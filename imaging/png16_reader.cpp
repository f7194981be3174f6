/*
 * Decodes a PNG of 16 bits per channel through libpng into an RGBA64 picture, so the full depth is
 * kept. decodeSixteenBitPng owns the picture, the input position and the error text, and lends
 * them to decodeRows by pointer. A libpng failure stores its message and jumps back into
 * decodeRows, which cleans up and returns false; only then is a C++ exception thrown, outside
 * libpng's frames.
 */
#include "imaging/png16_reader.h"

#include "imaging/error.h"

#include <QSysInfo>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace imaging {
namespace {

struct MemoryInput
{
    const png_byte *data;
    size_t size;
    size_t position;
};

struct ErrorText
{
    // A plain array needs no destructor, so a jump cannot leak it; messages over 199 characters
    // are cut.
    char text[200];
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto *input = static_cast<MemoryInput *>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap, whereas position + length could
    // overflow.
    if (length > input->size - input->position)
        png_error(png, "the PNG file is cut short");
    std::memcpy(out, input->data + input->position, length);
    input->position += length;
}

void keepError(png_structp png, png_const_charp message)
{
    auto *error = static_cast<ErrorText *>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    // libpng does not allow an error handler to return, so control goes back to the setjmp in
    // decodeRows.
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which prints warnings to the standard error stream.
void ignoreWarning(png_structp, png_const_charp) { }

// Only trivially destructible locals here: libpng leaves by longjmp.
bool decodeRows(MemoryInput *input, png_bytep pixels, size_t stride, png_uint_32 width,
                png_uint_32 height, ErrorText *error)
{
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, keepError, ignoreWarning);
    if (!png) {
        std::snprintf(error->text, sizeof error->text, "not enough memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Every png_error below resumes here with a non-zero value. png and info do not change after
    // setjmp, so both are still valid for the clean-up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, input, readFromMemory);
    png_read_info(png, info);
    // The caller sized the buffer from width and height; rows of another size could run past its
    // end.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height
        || png_get_bit_depth(png, info) != 16)
        png_error(png, "the PNG header changed while reading");
    const int colourType = png_get_color_type(png, info);
    // These steps bring each 16-bit colour type to four channels: a tRNS colour becomes alpha,
    // grey is repeated as R, G and B, and a file without transparency gets the opaque value
    // 0xffff. A grey pixel thus grows from 2 bytes to 8. Palettes need no step, as PNG allows them
    // at most 8 bits.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
    // PNG stores samples high byte first, while RGBA64 holds them in the machine's order.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_swap(png);
    // An interlaced file takes 7 passes, each filling in more pixels of the same rows, so the
    // buffer must survive from pass to pass.
    const int passes = png_set_interlace_handling(png);
    // Has to follow all the png_set calls, since it fixes the row layout they produce.
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, pixels + y * stride, nullptr);
    // Reads on to the end chunk, so a file cut off after its last row is rejected too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool isSixteenBitPng(const QByteArray &data)
{
    // Signature (8), IHDR length and type (8), width and height (8), then the bit depth.
    return data.size() > 24 && data.startsWith("\x89PNG\r\n\x1a\n") && data.mid(12, 4) == "IHDR"
        && std::uint8_t(data[24]) == 16;
}

QImage decodeSixteenBitPng(const QByteArray &data, QSize size)
{
    // The size must be the one in the PNG's header, as decodeRows refuses any other.
    QImage picture(size, QImage::Format_RGBA64);
    if (picture.isNull())
        throw pictoreel::Error("not enough memory");
    MemoryInput input {reinterpret_cast<const png_byte *>(data.constData()), size_t(data.size()),
                       0};
    ErrorText error {};
    if (!decodeRows(&input, picture.bits(), size_t(picture.bytesPerLine()),
                    png_uint_32(size.width()), png_uint_32(size.height()), &error))
        throw pictoreel::Error(error.text);
    return picture;
}

} // namespace imaging
