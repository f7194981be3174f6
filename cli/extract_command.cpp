#include "cli/extract_command.h"

#include "cli/progress_bar.h"
#include "extract/frame_files.h"
#include "extract/frame_range.h"
#include "imaging/dib_image.h"
#include "imaging/error.h"
#include "vfw/avifile.h"
#include "vfw/frame_decoder.h"
#include "vfw/handle_ptr.h"

#include <QFile>
#include <QImage>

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
    int digits = 0; // frame numbers padded with zeros to this width; 0 leaves them as they are
};

// With --digits, "walk_007.gif" rather than "walk_7.gif", so that the names sort.
QString paddedFrameFileName(const ExtractOptions &options, int place, FrameFileFormat format)
{
    const QString outBase = QString::fromStdString(options.outBase);
    if (options.digits == 0)
        return frameFileName(outBase, place, format);
    return outBase + u'_' + QStringLiteral("%1").arg(place, options.digits, 10, QLatin1Char('0'))
        + frameFileExtension(format);
}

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
        // 24-bit pictures: what every saver writes without converting them again.
        if (!dib
            || !(imaging::wrapDecodedFrame(dib, picture)
                 || imaging::imageFromPackedDib(dib, picture, QImage::Format_BGR888)))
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
    VideoSource source(options.input);
    if (!isValidFrameRange(first, end, source.frameCount()))
        throw pictoreel::Error(frameRangeMessage);

    const FrameFileFormat format = formatNamed(options.format);
    ProgressBar progress(end - first);
    QImage picture;
    for (int i = 0; i < end - first; ++i) {
        source.frame(first + i, picture);
        saveFrameFile(picture, paddedFrameFileName(options, i + 1, format), format);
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
    command
        ->add_option("--digits", options->digits,
                     "Pad the frame numbers with zeros to N digits (walk_001.gif)")
        ->check(CLI::Range(1, 9));
    command->add_option("OUTBASE", options->outBase, "Start of the names of the files written")
        ->required();
    command->callback([options] { runExtract(*options); });
}
