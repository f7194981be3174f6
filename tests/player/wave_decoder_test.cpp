#include "player/wave_decoder.h"
#include "player_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase
{
    const char *name;
    QStringList encode; // ffmpeg output options for the WAV file
};

class WaveDecoderTest : public ::testing::TestWithParam<DecodeCase>
{
};

// Every format the device cannot take comes out as the same 16-bit samples that ffmpeg's own
// conversion gives, also when fed in blocks as the audio player reads them.
TEST_P(WaveDecoderTest, DecodesToTheSameSamplesAsFfmpeg)
{
    TempFolder folder;
    const QString wav = folder.file("sound.wav");
    const QString reference = folder.file("reference.raw");
    ASSERT_TRUE(
        runFfmpeg(QStringList {"-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=22050:duration=0.5", "-ac", "2"}
                  + GetParam().encode + QStringList {wav}));
    ASSERT_TRUE(runFfmpeg({"-i", wav, "-f", "s16le", "-acodec", "pcm_s16le", reference}));
    const WavContents contents = readWav(wav);
    ASSERT_FALSE(contents.format.empty());

    auto decoder = WaveDecoder::create(contents.format);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->sampleRate(), 22050);
    EXPECT_EQ(decoder->channels(), 2);

    std::uint16_t blockAlign = 0;
    std::memcpy(&blockAlign, &contents.format[12], 2);
    const std::size_t run = std::max<std::size_t>(2048 / blockAlign, 1) * blockAlign;
    std::vector<std::uint8_t> decoded;
    for (std::size_t offset = 0; offset < contents.data.size(); offset += run) {
        const std::size_t size = std::min(run, contents.data.size() - offset);
        decoder->decode(contents.data.data() + offset, size, decoded);
    }
    EXPECT_EQ(decoded, readBytes(reference));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveDecoderTest,
    ::testing::Values(DecodeCase {"Float", {"-c:a", "pcm_f32le"}},
                      DecodeCase {"Pcm24", {"-c:a", "pcm_s24le"}},
                      DecodeCase {"MsAdpcm", {"-c:a", "adpcm_ms"}},
                      DecodeCase {"ImaAdpcm", {"-c:a", "adpcm_ima_wav", "-block_size", "512"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WaveDecoder, RefusesFormatsNothingDecodes)
{
    // WAVEFORMATEX: tag, channels, rate, bytes per second, block align, bits, extra size.
    const std::vector<std::uint8_t> unknownTag
        = {0x34, 0x12, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0};
    EXPECT_EQ(WaveDecoder::create(unknownTag), nullptr);
    std::vector<std::uint8_t> pcm12 = unknownTag;
    pcm12[0] = 1;
    pcm12[1] = 0;
    pcm12[14] = 12;
    EXPECT_EQ(WaveDecoder::create(pcm12), nullptr);
    EXPECT_EQ(WaveDecoder::create({1, 0, 1}), nullptr);
}

// A decoder that exists but refuses the format says why in FFmpeg's words; where nothing
// decodes the format, FFmpeg has nothing to say.
TEST(WaveDecoder, ADecoderThatRefusesSaysWhy)
{
    // 24-bit PCM in 1000 channels: FFmpeg's decoders take at most 512.
    const std::vector<std::uint8_t> tooManyChannels
        = {1, 0, 0xE8, 0x03, 0x40, 0x1F, 0, 0, 0x00, 0x36, 0xE3, 0x01, 0xB8, 0x0B, 24, 0, 0, 0};
    std::string refusal;
    EXPECT_EQ(WaveDecoder::create(tooManyChannels, &refusal), nullptr);
    EXPECT_EQ(refusal, "the pcm_s24le decoder refused it: Invalid argument");

    const std::vector<std::uint8_t> unknownTag
        = {0x34, 0x12, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0};
    refusal.clear();
    EXPECT_EQ(WaveDecoder::create(unknownTag, &refusal), nullptr);
    EXPECT_EQ(refusal, "");
}

// An MP3 stream cut into blocks anywhere is put back together by the parser.
TEST(WaveDecoder, ParsesCompressedStreamsCutAnywhere)
{
    TempFolder folder;
    const QString wav = folder.file("sound.wav");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1",
                           "-c:a", "libmp3lame", "-b:a", "64k", wav}));
    const WavContents contents = readWav(wav);
    auto decoder = WaveDecoder::create(contents.format);
    ASSERT_NE(decoder, nullptr);
    std::vector<std::uint8_t> decoded;
    for (std::size_t offset = 0; offset < contents.data.size(); offset += 777)
        decoder->decode(contents.data.data() + offset,
                        std::min<std::size_t>(777, contents.data.size() - offset), decoded);
    // Nearly a second of 16-bit mono at 22050 Hz; the last frame may still be held back.
    EXPECT_GT(decoded.size(), std::size_t(22050 * 2 * 9 / 10));
    EXPECT_LE(decoded.size(), std::size_t(22050 * 2 * 11 / 10));
}

} // namespace
