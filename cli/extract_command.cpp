#include "cli/extract_command.h"

#include "cli/progress_bar.h"
#include "extract/frame_files.h"
#include "extract/frame_range.h"
#include "imaging/error.h"
#include "player/dib_image.h"
#include "vfw/avifile.h"
#include "vfw/frame_decoder.h"
#include "vfw/handle_ptr.h"

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <memory>

namespace {

struct ExtractOptions
{
    std::string input;
    std::string from;
    std::string to;
    std::string format;
    std::string outBase;
};

// A decoded 24-bit frame as a 24-bit picture, which every saver writes without converting
// it again; false for frames of other depths. A top-down frame is not copied: the picture
// shows the decoder's memory until its next frame.
bool copyBgrDib(const void *packedDib, QImage &picture)
{
    vfw::BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    if (header.biBitCount != 24 || header.biCompression != vfw::BI_RGB || header.biWidth <= 0
        || header.biHeight == 0)
        return false;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const auto *pixels = static_cast<const std::uint8_t *>(packedDib) + header.biSize
        + 4 * std::size_t(header.biClrUsed);
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    if (header.biHeight < 0) {
        picture = QImage(pixels, width, height, qsizetype(stride), QImage::Format_BGR888);
        return true;
    }
    if (picture.size() != QSize(width, height) || picture.format() != QImage::Format_BGR888)
        picture = QImage(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        const int row = header.biHeight > 0 ? height - 1 - y : y; // bottom-up unless negative
        std::memcpy(picture.scanLine(y), pixels + std::size_t(row) * stride,
                    std::size_t(width) * 3);
    }
    return true;
}

// The AVI services for the life of the object.
class AviServices
{
public:
    AviServices() { vfw::AVIFileInit(); }
    ~AviServices() { vfw::AVIFileExit(); }
};

// The video of an AVI file opened as the player opens it: file, first video stream, decoder.
// Members are released in reverse order: the decoder, then the stream, then the file.
class VideoSource
{
public:
    explicit VideoSource(const std::string &fileName)
    {
        const QByteArray name = QFile::encodeName(QString::fromStdString(fileName));
        vfw::PAVIFILE openedFile = nullptr;
        if (vfw::AVIFileOpen(&openedFile, name.constData(), vfw::OF_READ, nullptr)
            != vfw::AVIERR_OK)
            cannotOpen(fileName);
        file.reset(openedFile);
        vfw::PAVISTREAM openedStream = nullptr;
        if (vfw::AVIFileGetStream(file.get(), &openedStream, vfw::streamtypeVIDEO, 0)
            != vfw::AVIERR_OK)
            cannotOpen(fileName);
        stream.reset(openedStream);
        // Top-down 24-bit rows: the layout of the picture saved, so frames are saved as they are.
        decoder.reset(vfw::openTopDownFrames(stream.get(), 24));
        if (!decoder)
            cannotOpen(fileName);
    }

    int frameCount() const
    {
        vfw::AVISTREAMINFO info;
        vfw::AVIStreamInfo(stream.get(), &info, sizeof info);
        return int(info.dwLength);
    }

    // Frames are asked for in order, so the decoder steps forward from one to the next.
    void frame(int position, QImage &picture)
    {
        const void *dib = vfw::AVIStreamGetFrame(decoder.get(), position);
        if (!dib || !(copyBgrDib(dib, picture) || imageFromPackedDib(dib, picture)))
            throw pictoreel::Error("frame " + std::to_string(position) + " cannot be decoded");
    }

private:
    [[noreturn]] static void cannotOpen(const std::string &fileName)
    {
        throw pictoreel::Error("cannot open " + fileName
                               + " as a video: not an AVI file, or no decoder for its video");
    }

    vfw::FilePtr file;
    vfw::StreamPtr stream;
    vfw::GetFramePtr decoder;
};

FrameFileFormat formatNamed(const std::string &name)
{
    if (name == "gif")
        return FrameFileFormat::Gif;
    return name == "jpg" ? FrameFileFormat::Jpeg : FrameFileFormat::Bmp;
}

void runExtract(const ExtractOptions &options)
{
    // Every frame needs a few buffers of megabytes, made and freed again per frame; kept in
    // the heap they are reused instead of being mapped and faulted in afresh each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    const int first = parseFrameNumber(QString::fromStdString(options.from));
    const int end = parseFrameNumber(QString::fromStdString(options.to));
    AviServices services;
    VideoSource source(options.input);
    if (!isValidFrameRange(first, end, source.frameCount()))
        throw pictoreel::Error(frameRangeMessage);

    const QString outBase = QString::fromStdString(options.outBase);
    const FrameFileFormat format = formatNamed(options.format);
    ProgressBar progress(end - first);
    QImage picture;
    for (int i = 0; i < end - first; ++i) {
        source.frame(first + i, picture);
        saveFrameFile(picture, frameFileName(outBase, i + 1, format), format);
        progress.update(i + 1);
    }
}

} // namespace

void addExtractCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand(
        "extract",
        "Write frames FROM to TO - 1 of an AVI file as OUTBASE_1.ext, OUTBASE_2.ext, ...");
    auto options = std::make_shared<ExtractOptions>();
    command->add_option("IN", options->input, "The AVI file")->required();
    command->add_option("--from", options->from, "First frame to write")->required();
    command->add_option("--to", options->to, "End of the range: the first frame not written")
        ->required();
    command->add_option("--format", options->format, "Picture format: gif, jpg or bmp")
        ->required()
        ->check(CLI::IsMember({"gif", "jpg", "bmp"}));
    command->add_option("OUTBASE", options->outBase, "Start of the names of the files written")
        ->required();
    command->callback([options] {
        try {
            runExtract(*options);
        } catch (const pictoreel::Error &failure) {
            std::cerr << "pictoreel-cli: " << failure.what() << '\n';
            throw CLI::RuntimeError(1);
        }
    });
}
