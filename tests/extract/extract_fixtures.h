#pragma once

// Fixtures for the extractor tests: small AVI files made by ffmpeg, ffmpeg's own decoding of
// them as the oracle.

#include <QImage>
#include <QString>

#include <vector>

// How the fixture's video is stored: uncompressed, lossless (FFV1) or lossy (Motion JPEG).
enum class FixtureCodec { Raw, Lossless, Lossy };

// What the fixture's video shows: ffmpeg's test card (sharp edges, a moving gradient), or
// smooth gradients that change a lot from frame to frame, for comparing lossy pictures.
enum class FixturePattern { TestCard, Gradients };

// A 64 x 48 video at 15 frames per second, `frames` long, written by ffmpeg.
QString makeFixtureAvi(const QString &fileName, FixtureCodec codec, int frames,
                       FixturePattern pattern = FixturePattern::TestCard);

// Frame `index` of the file as ffmpeg decodes it: top-down blue, green, red rows.
std::vector<std::uint8_t> ffmpegFrame(const QString &fileName, int index);

// The picture's pixels as top-down blue, green, red rows without padding.
std::vector<std::uint8_t> bgrBytes(const QImage &picture);
