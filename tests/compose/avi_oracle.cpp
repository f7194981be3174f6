/*
 * Reads a written video back in independent ways so that tests can compare the results. Stream
 * facts come from ffprobe's JSON and decoded pictures from ffmpeg's raw output, both through one
 * helper that runs the tool and fails the test if it does not succeed. Stored headers and frame
 * bytes come from the project's own vfw reader, whose calls must stand between its init and exit.
 * The picture helpers bring two images to one pixel format and give their largest channel
 * difference.
 */
#include "tests/compose/avi_oracle.h"

#include "vfw/avifile.h"

#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " did not finish";
    // A failed tool is recorded but does not stop the test, so callers have to cope with empty or
    // partial output.
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

std::vector<ProbedStream> probeStreams(const QString &path)
{
    const QByteArray output
        = runTool(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-of"), QStringLiteral("json"), path});
    std::vector<ProbedStream> streams;
    // The last argument turns exceptions off, so bad JSON gives a discarded value and the caller
    // gets an empty list.
    const auto json = nlohmann::json::parse(output.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.contains("streams"))
        return streams;
    for (const auto &entry : json["streams"]) {
        ProbedStream stream;
        // Fields that a stream lacks, such as the width of a sound stream, take the default given
        // here instead of throwing.
        stream.codecType = entry.value("codec_type", "");
        stream.codecName = entry.value("codec_name", "");
        stream.width = entry.value("width", 0);
        stream.height = entry.value("height", 0);
        stream.frameRate = entry.value("r_frame_rate", "");
        // ffprobe writes the sample rate as a string, unlike width, height and channels, so it is
        // converted here.
        stream.sampleRate = std::atoi(entry.value("sample_rate", "0").c_str());
        stream.channels = entry.value("channels", 0);
        streams.push_back(stream);
    }
    return streams;
}

std::vector<QImage> decodeFrames(const QString &path, int width, int height)
{
    const QByteArray bytes
        = runTool(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-f"),
                   QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"),
                   QStringLiteral("-")});
    // ffmpeg's raw rows have no padding: a 16 x 12 frame is 576 bytes.
    const qsizetype frameBytes = qsizetype(width) * height * 3;
    std::vector<QImage> frames;
    // Returning here keeps a zero size out of the remainder and a loop that would not advance.
    if (frameBytes <= 0)
        return frames;
    EXPECT_EQ(bytes.size() % frameBytes, 0) << "ffmpeg gave a partial frame";
    for (qsizetype offset = 0; offset + frameBytes <= bytes.size(); offset += frameBytes) {
        QImage frame(width, height, QImage::Format_BGR888);
        // QImage pads its rows to a multiple of 4 bytes, so the copy goes row by row. A row 10
        // pixels wide has 30 bytes in the source and 32 in the image.
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.scanLine(y), bytes.constData() + offset + qsizetype(y) * width * 3,
                        size_t(width) * 3);
        frames.push_back(frame);
    }
    return frames;
}

std::vector<StoredStream> readStoredStreams(const QString &path)
{
    std::vector<StoredStream> streams;
    vfw::AVIFileInit();
    vfw::PAVIFILE file = nullptr;
    const vfw::HRESULT opened
        = vfw::AVIFileOpen(&file, QFile::encodeName(path).constData(), vfw::OF_READ, nullptr);
    EXPECT_EQ(opened, vfw::AVIERR_OK) << "our reader cannot open " << path.toStdString();
    if (opened == vfw::AVIERR_OK) {
        vfw::PAVISTREAM stream = nullptr;
        // A type of 0 asks for streams of any kind, and the loop ends at the first index that has
        // none.
        for (long index = 0; vfw::AVIFileGetStream(file, &stream, 0, index) == vfw::AVIERR_OK;
             ++index) {
            StoredStream stored;
            vfw::AVISTREAMINFO info;
            EXPECT_EQ(vfw::AVIStreamInfo(stream, &info, sizeof info), vfw::AVIERR_OK);
            stored.fccType = info.fccType;
            stored.dwScale = info.dwScale;
            stored.dwRate = info.dwRate;
            stored.dwLength = info.dwLength;
            stored.frameRight = info.rcFrame.right;
            stored.frameBottom = info.rcFrame.bottom;
            long formatSize = 0;
            // The call without a buffer gives the size, and the second one fills a buffer of that
            // size. The samples below are read in the same two steps.
            vfw::AVIStreamReadFormat(stream, 0, nullptr, &formatSize);
            stored.format.resize(size_t(formatSize));
            vfw::AVIStreamReadFormat(stream, 0, stored.format.data(), &formatSize);
            if (info.fccType == vfw::streamtypeVIDEO) {
                // Samples are numbered from the stream's start, which need not be 0.
                const long start = vfw::AVIStreamStart(stream);
                const long end = start + vfw::AVIStreamLength(stream);
                for (long sample = start; sample < end; ++sample) {
                    long size = 0;
                    vfw::AVIStreamRead(stream, sample, 1, nullptr, 0, &size, nullptr);
                    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
                    vfw::AVIStreamRead(stream, sample, 1, bytes.data(), size, nullptr, nullptr);
                    stored.samples.push_back(std::move(bytes));
                }
            }
            streams.push_back(std::move(stored));
            // Each stream is released within its turn, before the file and before the library is
            // closed.
            vfw::AVIStreamRelease(stream);
        }
        vfw::AVIFileRelease(file);
    }
    vfw::AVIFileExit();
    return streams;
}

QImage asBgr(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_BGR888);
}

int largestDifference(const QImage &a, const QImage &b)
{
    const QImage left = asBgr(a);
    const QImage right = asBgr(b);
    // 256 is more than any two channel values can differ, so a wrong size fails every limit a test
    // may set.
    if (left.size() != right.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar *l = left.constScanLine(y);
        const uchar *r = right.constScanLine(y);
        // Stopping at three bytes per pixel leaves out the padding at the row's end, whose content
        // means nothing.
        for (int x = 0; x < left.width() * 3; ++x)
            largest = std::max(largest, std::abs(int(l[x]) - int(r[x])));
    }
    return largest;
}
