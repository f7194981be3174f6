/*
 * Runs the ffmpeg command line to write small test videos and to decode single frames of them, and
 * flattens a QImage into the same byte layout. A frame decoded by ffmpeg and one extracted by the
 * dialog can so be compared as plain vectors.
 */
#include "extract_fixtures.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

QString makeFixtureAvi(const QString &fileName, FixtureCodec codec, int frames,
                       FixturePattern pattern)
{
    QStringList encoding;
    switch (codec) {
    case FixtureCodec::Raw:
        encoding = {"-c:v", "rawvideo", "-pix_fmt", "bgr24"};
        break;
    case FixtureCodec::Lossless:
        encoding = {"-c:v", "ffv1", "-pix_fmt", "bgr0"};
        break;
    case FixtureCodec::Lossy:
        encoding = {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"};
        break;
    }
    const QString source = pattern == FixturePattern::TestCard
        ? "testsrc=size=64x48:rate=15"
        : "gradients=size=64x48:rate=15:speed=0.3:seed=1";
    const bool made
        = runFfmpeg(QStringList {"-f", "lavfi", "-i", source, "-frames:v", QString::number(frames)}
                    + encoding + QStringList {fileName});
    EXPECT_TRUE(made) << "ffmpeg could not write " << fileName.toStdString();
    return fileName;
}

std::vector<std::uint8_t> ffmpegFrame(const QString &fileName, int index)
{
    // The comma is escaped because a bare one would end the filter in ffmpeg's filter syntax. The
    // filter's n counts from 0, so index 9 picks the tenth frame.
    const std::string command = "ffmpeg -v error -i '" + fileName.toStdString()
        + "' -vf 'select=eq(n\\," + std::to_string(index)
        + ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 -";
    const std::string out = vfwtest::run(command);
    return {out.begin(), out.end()};
}

std::vector<std::uint8_t> bgrBytes(const QImage &picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> bytes;
    // QImage pads its rows to a multiple of four bytes: a row 5 pixels wide holds 15 bytes in 16.
    // Copying width * 3 bytes of each leaves the padding out.
    const std::size_t rowBytes = std::size_t(bgr.width()) * 3;
    bytes.reserve(rowBytes * std::size_t(bgr.height()));
    for (int y = 0; y < bgr.height(); ++y)
        bytes.insert(bytes.end(), bgr.constScanLine(y), bgr.constScanLine(y) + rowBytes);
    return bytes;
}
