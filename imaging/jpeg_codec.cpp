#include "imaging/jpeg_codec.h"

#include "imaging/column_gather.h"
#include "imaging/error.h"
#include "imaging/exif_orientation.h"
#include "imaging/picture_limit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

// libjpeg reports errors by longjmp. Every function that calls it keeps only trivially
// destructible locals, so the jump skips no destructor; pictures are made in separate
// helpers and the failure is turned into an exception only after the C part has returned.

namespace imaging {
namespace {

constexpr char cutShort[] = "the JPEG data is cut short";

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failJpeg(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onJpegMessage(j_common_ptr info, int level)
{
    // Data that ends early, at the end of the file or at a marker, would otherwise come back
    // padded with grey. (An arithmetic-coded scan may end at a marker by design.)
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        auto *errors = reinterpret_cast<ErrorManager *>(info->err);
        std::strcpy(errors->message, cutShort);
        std::longjmp(errors->jump, 1);
    }
}

void prepareErrors(ErrorManager &errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = failJpeg;
    errors.pub.emit_message = onJpegMessage;
    errors.message[0] = '\0';
}

// ---- encoding ----

struct EncodeJob
{
    const std::uint8_t *bits; // Format_BGR888 rows
    std::ptrdiff_t stride;
    int width;
    int height;
    int quality;
    unsigned char *output; // malloc'ed by libjpeg
    unsigned long outputSize;
};

bool runEncode(EncodeJob *job, ErrorManager *errors)
{
    jpeg_compress_struct info;
    info.err = &errors->pub;
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job->output, &job->outputSize);
    info.image_width = static_cast<JDIMENSION>(job->width);
    info.image_height = static_cast<JDIMENSION>(job->height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job->quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job->bits + info.next_scanline * job->stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// ---- decoding ----

enum class DecodeMode { Colour, Quantized, SizeOnly };

struct DecodeJob
{
    const unsigned char *data;
    unsigned long size;
    DecodeMode mode;
    int maxColours;
    int scaleDenominator; // 1, 2, 4 or 8: libjpeg's DCT scaling
    QImage *picture;
    // The size the header claims, when it is beyond the limit.
    unsigned tooLargeWidth;
    unsigned tooLargeHeight;
    // The stored size, from the header.
    int width;
    int height;
    // Filled by the quantised decode.
    int colourCount;
    std::uint8_t colourMap[256][3];
};

// Makes the output picture; null when memory runs out.
std::uint8_t *makePicture(QImage *picture, int width, int height, QImage::Format format)
{
    *picture = QImage(width, height, format);
    return picture->isNull() ? nullptr : picture->bits();
}

// Runs `body` on a decompressor that has read the header of the job's data, and destroys it
// after; false when libjpeg failed (errors->message says why) or the body did.
template <typename Job>
bool withHeader(Job *job, ErrorManager *errors,
                bool (*body)(jpeg_decompress_struct &, Job *, ErrorManager *))
{
    jpeg_decompress_struct info;
    info.err = &errors->pub;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, job->data, job->size);
    jpeg_read_header(&info, TRUE);
    const bool done = body(info, job, errors);
    jpeg_destroy_decompress(&info);
    return done;
}

// In a sequential Huffman-coded file the first scan gives every block of its components at
// least two bits (a DC code and an end of block), so a file too short for that is cut, and
// is refused before the picture is made for it.
bool cutBeforeTheFirstScanEnds(jpeg_decompress_struct &info, ErrorManager *errors)
{
    if (info.progressive_mode || info.arith_code)
        return false;
    std::uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < info.num_components; ++c)
        fewestBlocks = std::min(fewestBlocks,
                                std::uint64_t(info.comp_info[c].width_in_blocks)
                                    * info.comp_info[c].height_in_blocks);
    if (info.src->bytes_in_buffer >= fewestBlocks * 2 / 8)
        return false;
    std::strcpy(errors->message, cutShort);
    return true;
}

bool decodeAfterHeader(jpeg_decompress_struct &info, DecodeJob *job, ErrorManager *errors)
{
    // The header alone would otherwise size the picture: up to 65500 x 65500 from a few bytes.
    if (exceedsPictureLimit(info.image_width, info.image_height)) {
        job->tooLargeWidth = info.image_width;
        job->tooLargeHeight = info.image_height;
        return false;
    }
    job->width = static_cast<int>(info.image_width);
    job->height = static_cast<int>(info.image_height);
    if (job->mode == DecodeMode::SizeOnly) {
        return true;
    }
    if (cutBeforeTheFirstScanEnds(info, errors))
        return false;

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    QImage::Format format = QImage::Format_BGR888;
    if (job->mode == DecodeMode::Quantized) {
        info.out_color_space = JCS_RGB;
        info.quantize_colors = TRUE;
        info.two_pass_quantize = TRUE;
        info.dither_mode = JDITHER_FS;
        info.desired_number_of_colors = job->maxColours;
        format = QImage::Format_Indexed8;
    } else if (cmyk) {
        info.out_color_space = JCS_CMYK;
        format = QImage::Format_RGB32; // four bytes a pixel, turned into RGB afterwards
    } else {
        info.out_color_space = JCS_EXT_BGR;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(job->scaleDenominator);
    jpeg_start_decompress(&info);

    std::uint8_t *bits = makePicture(job->picture, static_cast<int>(info.output_width),
                                     static_cast<int>(info.output_height), format);
    if (!bits) {
        std::strcpy(errors->message, "Not enough memory for the picture");
        return false;
    }
    const std::ptrdiff_t stride = job->picture->bytesPerLine();
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bits + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (job->mode == DecodeMode::Quantized) {
        job->colourCount = info.actual_number_of_colors;
        for (int i = 0; i < info.actual_number_of_colors; ++i)
            for (int c = 0; c < 3; ++c)
                job->colourMap[i][c] = info.colormap[c][i];
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Adobe writes CMYK inverted: each stored byte is 255 minus the ink.
QImage cmykToBgr(const QImage &cmyk)
{
    QImage picture(cmyk.size(), QImage::Format_BGR888);
    if (picture.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < cmyk.height(); ++y) {
        const std::uint8_t *in = cmyk.constScanLine(y);
        std::uint8_t *out = picture.scanLine(y);
        for (int x = 0; x < cmyk.width(); ++x, in += 4, out += 3) {
            const int k = in[3];
            out[0] = static_cast<std::uint8_t>(in[2] * k / 255);
            out[1] = static_cast<std::uint8_t>(in[1] * k / 255);
            out[2] = static_cast<std::uint8_t>(in[0] * k / 255);
        }
    }
    return picture;
}

// Runs the decode, turning a failure into the exception.
void runDecodeJob(DecodeJob &job)
{
    ErrorManager errors;
    prepareErrors(errors);
    if (!withHeader(&job, &errors, decodeAfterHeader)) {
        checkPictureSize("the JPEG picture", job.tooLargeWidth, job.tooLargeHeight);
        throw pictoreel::Error(errors.message);
    }
}

DecodeJob decodeJob(const QByteArray &data, DecodeMode mode, int maxColours, int scaleDenominator,
                    QImage *picture)
{
    return {reinterpret_cast<const unsigned char *>(data.constData()),
            static_cast<unsigned long>(data.size()),
            mode,
            maxColours,
            scaleDenominator,
            picture,
            0,
            0,
            0,
            0,
            0,
            {}};
}

QImage decode(const QByteArray &data, DecodeMode mode, int maxColours, int scaleDenominator)
{
    QImage picture;
    DecodeJob job = decodeJob(data, mode, maxColours, scaleDenominator, &picture);
    runDecodeJob(job);
    if (mode == DecodeMode::Quantized) {
        QList<QRgb> table(job.colourCount);
        for (int i = 0; i < job.colourCount; ++i)
            table[i] = qRgb(job.colourMap[i][0], job.colourMap[i][1], job.colourMap[i][2]);
        picture.setColorTable(table);
    } else if (picture.format() == QImage::Format_RGB32) {
        picture = cmykToBgr(picture);
    }
    return picture;
}

struct PlanesJob
{
    const unsigned char *data;
    unsigned long size;
    int width;
    int height;
    JpegPlanes *out;
    bool taken; // the file is of the kind asked for and was decoded
};

// Grows the plane buffers; false when memory runs out.
bool makePlanes(JpegPlanes *out, int yStride, int yRows, int chromaStride, int chromaRows)
{
    try {
        out->y.resize(std::size_t(yStride) * std::size_t(yRows));
        out->cb.resize(std::size_t(chromaStride) * std::size_t(chromaRows));
        out->cr.resize(std::size_t(chromaStride) * std::size_t(chromaRows));
    } catch (const std::bad_alloc &) {
        return false;
    }
    out->yStride = yStride;
    out->chromaStride = chromaStride;
    return true;
}

bool planesAfterHeader(jpeg_decompress_struct &info, PlanesJob *job, ErrorManager *errors)
{
    const jpeg_component_info *c = info.comp_info;
    job->taken = info.image_width == unsigned(job->width)
        && info.image_height == unsigned(job->height) && info.num_components == 3
        && info.jpeg_color_space == JCS_YCbCr && c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2
        && c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1
        && c[2].v_samp_factor == 1;
    if (!job->taken) {
        return true;
    }
    info.raw_data_out = TRUE;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // Whole blocks, two block rows of luma (one of chroma) per read.
    const int yStride = int(c[0].width_in_blocks) * DCTSIZE;
    const int chromaStride = int(std::max(c[1].width_in_blocks, c[2].width_in_blocks)) * DCTSIZE;
    const int chromaRows = (job->height + 2 * DCTSIZE - 1) / (2 * DCTSIZE) * DCTSIZE;
    if (!makePlanes(job->out, yStride, 2 * chromaRows, chromaStride, chromaRows)) {
        std::strcpy(errors->message, "Not enough memory for the picture");
        return false;
    }
    JpegPlanes &out = *job->out;
    JSAMPROW yRows[2 * DCTSIZE], cbRows[DCTSIZE], crRows[DCTSIZE];
    JSAMPARRAY planes[3] = {yRows, cbRows, crRows};
    while (info.output_scanline < info.output_height) {
        const std::size_t top = info.output_scanline;
        for (int row = 0; row < 2 * DCTSIZE; ++row)
            yRows[row] = out.y.data() + (top + std::size_t(row)) * std::size_t(yStride);
        for (int row = 0; row < DCTSIZE; ++row) {
            const std::size_t at = (top / 2 + std::size_t(row)) * std::size_t(chromaStride);
            cbRows[row] = out.cb.data() + at;
            crRows[row] = out.cr.data() + at;
        }
        jpeg_read_raw_data(&info, planes, 2 * DCTSIZE);
    }
    jpeg_finish_decompress(&info);
    out.width = job->width;
    out.height = job->height;
    return true;
}

struct StretchJob
{
    const unsigned char *data;
    unsigned long size;
    QSize stored; // as the header said before the job
    const ColumnGather *columns; // the source pixel of each target column
    std::uint8_t *target; // Format_BGR888 rows
    std::ptrdiff_t stride;
    int targetHeight;
    bool taken; // the file is of the kind asked for and was decoded
};

bool stretchAfterHeader(jpeg_decompress_struct &info, StretchJob *job, ErrorManager *errors)
{
    job->taken = int(info.image_width) == job->stored.width()
        && int(info.image_height) == job->stored.height()
        && !exceedsPictureLimit(info.image_width, info.image_height)
        && info.jpeg_color_space != JCS_CMYK && info.jpeg_color_space != JCS_YCCK;
    if (!job->taken)
        return true;
    if (cutBeforeTheFirstScanEnds(info, errors))
        return false;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * 3, 1);
    // Target row t shows source row floor((2 t + 1) * h / (2 H)), as stretchDraw samples.
    const std::int64_t sourceRows = info.output_height;
    int next = 0;
    while (info.output_scanline < info.output_height) {
        const std::int64_t y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        while (next < job->targetHeight
               && (2 * std::int64_t(next) + 1) * sourceRows / (2 * std::int64_t(job->targetHeight))
                   == y) {
            job->columns->copyRow(row[0], job->target + next * job->stride);
            ++next;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool decodeJpegStretched(const QByteArray &data, QImage &target)
{
    if (target.format() != QImage::Format_BGR888 || target.isNull()
        || jpegExifOrientation(data) != 1)
        return false;
    const QSize stored = jpegPictureSize(data);
    std::vector<int> offsets(std::size_t(target.width()));
    for (int d = 0; d < target.width(); ++d)
        offsets[std::size_t(d)] = int((2 * std::int64_t(d) + 1) * stored.width()
                                      / (2 * std::int64_t(target.width())) * 3);
    const ColumnGather columns(std::move(offsets));
    ErrorManager errors;
    prepareErrors(errors);
    StretchJob job {reinterpret_cast<const unsigned char *>(data.constData()),
                    static_cast<unsigned long>(data.size()),
                    stored,
                    &columns,
                    target.bits(),
                    target.bytesPerLine(),
                    target.height(),
                    false};
    if (!withHeader(&job, &errors, stretchAfterHeader))
        throw pictoreel::Error(errors.message);
    return job.taken;
}

bool decodeJpegPlanes(const QByteArray &data, int width, int height, JpegPlanes &out)
{
    // A turned picture is not stored as it is shown.
    if (jpegExifOrientation(data) != 1)
        return false;
    ErrorManager errors;
    prepareErrors(errors);
    PlanesJob job {reinterpret_cast<const unsigned char *>(data.constData()),
                   static_cast<unsigned long>(data.size()),
                   width,
                   height,
                   &out,
                   false};
    if (!withHeader(&job, &errors, planesAfterHeader))
        throw pictoreel::Error(errors.message);
    return job.taken;
}

QByteArray encodeJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        throw pictoreel::Error("There is no picture to encode");
    const QImage source = picture.convertToFormat(QImage::Format_BGR888);
    ErrorManager errors;
    prepareErrors(errors);
    EncodeJob job {source.constBits(),
                   source.bytesPerLine(),
                   source.width(),
                   source.height(),
                   quality,
                   nullptr,
                   0};
    const bool done = runEncode(&job, &errors);
    QByteArray bytes;
    if (done)
        bytes = QByteArray(reinterpret_cast<const char *>(job.output),
                           static_cast<qsizetype>(job.outputSize));
    std::free(job.output);
    if (!done)
        throw pictoreel::Error(errors.message);
    return bytes;
}

QImage decodeJpeg(const QByteArray &data, int scaleDenominator)
{
    if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4
        && scaleDenominator != 8)
        throw pictoreel::Error("The JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    return decode(data, DecodeMode::Colour, 0, scaleDenominator);
}

QImage decodeJpegQuantized(const QByteArray &data, int maxColours)
{
    return decode(data, DecodeMode::Quantized, maxColours, 1);
}

QSize jpegPictureSize(const QByteArray &data)
{
    DecodeJob job = decodeJob(data, DecodeMode::SizeOnly, 0, 1, nullptr);
    runDecodeJob(job);
    return QSize(job.width, job.height);
}

} // namespace imaging
