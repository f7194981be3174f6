#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

// Runs ffmpeg with the arguments (quiet, overwriting); true when it succeeded.
bool runFfmpeg(const QStringList &arguments);

// Handles posted events until `done` holds or the time is up; the result of `done`.
bool processEventsUntil(const std::function<bool()> &done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The format chunk (a WAVEFORMATEX with extra bytes) and the data chunk of a WAV file.
struct WavContents
{
    std::vector<std::uint8_t> format;
    std::vector<std::uint8_t> data;
};
WavContents readWav(const QString &fileName);

// Every frame of the file's video as ffmpeg decodes it, 32-bit BGRA one after another; empty
// when ffmpeg fails.
QByteArray ffmpegBgraFrames(const QString &fileName);

// For its lifetime, SDL opens its sound devices through the named driver; one that does not
// exist ("nosuchdriver") stands for a machine without a sound device. SDL reads the driver
// each time its sound starts, which is at every device opened while no other is open.
class SoundDriver
{
public:
    explicit SoundDriver(const char *name);
    ~SoundDriver();
    SoundDriver(const SoundDriver &) = delete;
    SoundDriver &operator=(const SoundDriver &) = delete;

private:
    const QByteArray previous;
};

// A file's bytes.
std::vector<std::uint8_t> readBytes(const QString &fileName);

// Test AVI files, made by ffmpeg the first time they are asked for and kept for the rest of the
// test program. Names: see player_fixtures.cpp.
QString fixtureFile(const QString &name);

namespace vfw {
class AviFile;
class AviStream;
} // namespace vfw

// An AVI file opened through the AVI services, with its first video and audio streams.
class AviStreams
{
public:
    explicit AviStreams(const QString &fileName);
    ~AviStreams();

    // The audio sample at the start of a video frame, as the player aligns them.
    long audioSampleAtFrame(int frame) const;

    QString name;
    vfw::AviFile *file = nullptr;
    vfw::AviStream *video = nullptr;
    vfw::AviStream *audio = nullptr;
};
