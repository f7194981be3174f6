/*
 * Turns sound requests into ffmpeg command lines and records a failed command as a test failure
 * without stopping, so the caller still gets the path or whatever samples came back.
 */
#include "tests/media/media_sounds.h"

#include "tests/vfw/media_tools.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

QString makeTone(const QString &path, double seconds, int rate, int channels,
                 const std::string &extra)
{
    // The sine source never ends when given no duration.
    if (seconds <= 0) {
        ADD_FAILURE() << "a tone needs a length";
        return path;
    }
    int status = 0;
    // The path stands in single quotes and so must not contain one; extra goes in unquoted, so
    // that it can carry several options.
    vfwtest::run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=441:sample_rate="
                     + std::to_string(rate) + ":duration=" + std::to_string(seconds) + "' -ac "
                     + std::to_string(channels) + " " + extra + " '" + path.toStdString() + "'",
                 &status);
    EXPECT_EQ(status, 0) << "ffmpeg could not write " << path.toStdString();
    return path;
}

std::vector<float> decodedSound(const QString &path, int channels)
{
    int status = 0;
    const std::string raw
        = vfwtest::run("ffmpeg -v error -i '" + path.toStdString() + "' -map 0:a:0 -ac "
                           + std::to_string(channels) + " -f f32le -",
                       &status);
    EXPECT_EQ(status, 0) << "ffmpeg could not decode the sound of " << path.toStdString();
    // The division drops an incomplete float at the end: 10 bytes give 2 samples. The bytes are
    // copied unswapped, which needs a little-endian host.
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}
