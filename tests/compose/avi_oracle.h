#pragma once

#include "tests/support/test_pictures.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Independent checks of the AVI files we write: ffprobe for the streams, ffmpeg for the
// decoded frames, and our own reader for the stored headers and bytes.

struct ProbedStream
{
    std::string codecType; // "video", "audio"
    std::string codecName; // "rawvideo", "mjpeg", "pcm_s16le", ...
    int width = 0;
    int height = 0;
    std::string frameRate; // r_frame_rate as "num/den"
    int sampleRate = 0;
    int channels = 0;
};

// The streams ffprobe finds; fails the current test when ffprobe rejects the file.
std::vector<ProbedStream> probeStreams(const QString &path);

// Every video frame decoded by ffmpeg, as 24-bit pictures of the given size.
std::vector<QImage> decodeFrames(const QString &path, int width, int height);

// What our reader finds in the file.
struct StoredStream
{
    std::uint32_t fccType = 0;
    std::uint32_t dwScale = 0;
    std::uint32_t dwRate = 0;
    std::uint32_t dwLength = 0;
    std::int32_t frameRight = 0;
    std::int32_t frameBottom = 0;
    std::vector<std::uint8_t> format;
    std::vector<std::vector<std::uint8_t>> samples; // video: one entry per frame
};
std::vector<StoredStream> readStoredStreams(const QString &path);

// The frame as a 24-bit picture, whatever its format; for comparisons.
QImage asBgr(const QImage &picture);

// Largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b);
