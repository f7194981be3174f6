// The sound of videos in containers other than AVI, read as the player reads it: 16-bit PCM
// through AVIStreamRead, placed where the video's times say.

#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SoundFixture
{
    const char *name;
    const char *file;
    const char *encoding; // ffmpeg's output options
};

const SoundFixture soundFixtures[] = {
    {"AacMp4", "s.mp4", "-c:v libx264 -g 12 -c:a aac"},
    {"OpusMkv", "s.mkv", "-c:v libx264 -g 12 -c:a libopus"},
    {"VorbisWebm", "s.webm", "-c:v libvpx -deadline realtime -c:a libvorbis"},
    {"Mp3Mov", "s.mov", "-c:v mpeg4 -c:a libmp3lame"},
    {"Ac3Ts", "s.ts", "-c:v mpeg2video -c:a ac3"},
};

constexpr int Rate = 48000;
// How far two decodings of the same samples may differ: AC-3 fills the bands it leaves out
// with noise of its own, which goes on differently after a seek.
constexpr int Noise = 8;

// Two seconds of test card at 25 frames a second; a 1 kHz stereo tone that starts 0.5 s in
// and lasts a second.
std::string makeToneVideo(const TempFolder &folder, const SoundFixture &fixture)
{
    const std::string path = folder.fileStd(fixture.file);
    int status = 0;
    vfwtest::run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=2 -f lavfi -i "
                 "'sine=frequency=1000:sample_rate=48000:duration=1,adelay=500:all=1,apad=whole_"
                 "dur=2' -ac 2 -shortest "
                     + std::string(fixture.encoding) + " '" + path + "'",
                 &status);
    EXPECT_EQ(status, 0) << "ffmpeg could not write " << path;
    return path;
}

std::vector<std::int16_t> readSamples(vfw::PAVISTREAM sound, long start, long count)
{
    std::vector<std::int16_t> samples(std::size_t(count) * 2);
    long bytes = 0, read = 0;
    EXPECT_EQ(vfw::AVIStreamRead(sound, start, count, samples.data(),
                                 long(samples.size() * sizeof(std::int16_t)), &bytes, &read),
              vfw::AVIERR_OK);
    EXPECT_EQ(read, count);
    return samples;
}

double rms(const std::vector<std::int16_t> &samples)
{
    double sum = 0;
    for (const std::int16_t sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(samples.size()));
}

// Rising zero crossings of the left channel.
int cycles(const std::vector<std::int16_t> &samples)
{
    int count = 0;
    for (std::size_t i = 2; i < samples.size(); i += 2)
        count += samples[i - 2] < 0 && samples[i] >= 0;
    return count;
}

class MediaSound : public ::testing::TestWithParam<SoundFixture>
{
};

TEST_P(MediaSound, TheToneSoundsWhereTheVideoSays)
{
    TempFolder folder;
    const std::string path = makeToneVideo(folder, GetParam());
    const vfwtest::FilePtr file = vfwtest::openFile(path);
    ASSERT_TRUE(file);
    const vfwtest::StreamPtr sound = vfwtest::getStream(file.get(), vfw::streamtypeAUDIO);
    ASSERT_TRUE(sound);
    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(sound.get(), &info, sizeof info);
    EXPECT_EQ(info.dwRate, std::uint32_t(Rate));
    EXPECT_EQ(info.dwSampleSize, 4u);
    EXPECT_NEAR(double(vfw::AVIStreamLength(sound.get())), 2.0 * Rate, 0.05 * Rate);
    vfw::WAVEFORMATEX wave;
    long size = sizeof wave;
    vfw::AVIStreamReadFormat(sound.get(), 0, &wave, &size);
    EXPECT_EQ(wave.wFormatTag, vfw::WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.wBitsPerSample, 16);

    // Read late first, then from the start: the reader seeks both ways.
    const auto tone = readSamples(sound.get(), long(0.6 * Rate), long(0.8 * Rate));
    const auto whole = readSamples(sound.get(), 0, long(1.9 * Rate));
    EXPECT_LT(rms({whole.begin(), whole.begin() + long(0.45 * Rate) * 2}), 100) << "before";
    EXPECT_LT(rms({whole.begin() + long(1.55 * Rate) * 2, whole.end()}), 100) << "after";
    // A sine at an eighth of full scale, mixed to both channels at -3 dB, 1000 cycles a second.
    EXPECT_NEAR(rms(tone), 32767 / 8 / 2.0, 200);
    EXPECT_NEAR(cycles(tone), 800, 8);
    // It starts where the video says: half a second after the first frame.
    long onset = 0;
    while (onset * 2 < long(whole.size()) && std::abs(whole[std::size_t(onset) * 2]) < 1500)
        ++onset;
    EXPECT_NEAR(double(onset) / Rate, 0.5, 0.01);
    // In the player's blocks of 512 from the start, after a read further on, the same
    // samples as in one read.
    readSamples(sound.get(), long(1.8 * Rate), 16);
    for (long at = 0; at < long(0.7 * Rate); at += 512) {
        const auto block = readSamples(sound.get(), at, 512);
        for (std::size_t i = 0; i < block.size(); ++i)
            ASSERT_LE(std::abs(block[i] - whole[std::size_t(at) * 2 + i]), Noise)
                << "block at " << at << ", sample " << i;
    }
    // And the same samples whichever way they were reached, placed within the 1 ms that
    // Matroska's times are rounded to.
    const auto matchesAt = [&](long shift) {
        for (std::size_t i = 0; i < tone.size(); ++i)
            if (std::abs(tone[i] - whole[std::size_t(long(0.6 * Rate + shift) * 2) + i]) > Noise)
                return false;
        return true;
    };
    long shift = 0;
    while (shift <= 96 && !matchesAt(shift) && !matchesAt(-shift))
        ++shift;
    EXPECT_LE(shift, 96) << "the samples read after seeking differ";
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaSound, ::testing::ValuesIn(soundFixtures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MediaSound, AVideoWithoutSoundHasNoSoundStream)
{
    TempFolder folder;
    const std::string path = folder.fileStd("silent.mp4");
    int status = 0;
    vfwtest::run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 '"
                     + path + "'",
                 &status);
    ASSERT_EQ(status, 0);
    const vfwtest::FilePtr file = vfwtest::openFile(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(vfwtest::getStream(file.get(), vfw::streamtypeVIDEO));
    EXPECT_FALSE(vfwtest::getStream(file.get(), vfw::streamtypeAUDIO));
}

} // namespace
