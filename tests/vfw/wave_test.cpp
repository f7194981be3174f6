/*
 * Checks how sound files are opened and read through the AVIFile-style calls, using files that
 * ffmpeg writes into a temporary folder. The format cases read the raw chunks straight from the
 * file's bytes and then expect the stream calls to return the same format and data, so the two
 * paths check each other. Separate tests cover conversion between time and samples, and which
 * handler an open picks from the extension and the content. The files must be written before they
 * are opened.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vfw;
using namespace vfwtest;

namespace {

// One row of the format table: what ffmpeg is asked to write and what the stream must then report.
// blockAlign also serves as the expected sample size and scale.
struct WaveCase
{
    const char *name;
    const char *options; // ffmpeg output options
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint16_t blockAlign;
    long formatSize; // of the 'fmt ' chunk, at least a whole WAVEFORMATEX
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WaveCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const WaveCase &c, std::ostream *out)
{
    *out << c.name;
}

// The 'fmt ' and 'data' chunk bodies, found by walking the file's chunks.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>
waveChunks(const std::vector<std::uint8_t> &bytes)
{
    std::vector<std::uint8_t> format, data;
    // The first 12 bytes are the RIFF id, the file size and the WAVE id. Each chunk after them has
    // a 4-byte id and a 4-byte size before its body.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const std::string id(bytes.begin() + std::ptrdiff_t(at),
                             bytes.begin() + std::ptrdiff_t(at + 4));
        const auto body = bytes.begin() + std::ptrdiff_t(at + 8);
        // A size that runs past the end of the file is cut to the bytes that are there, so the
        // copies below stay inside the buffer.
        const std::size_t length = std::min<std::size_t>(size, bytes.size() - at - 8);
        if (id == "fmt ")
            format.assign(body, body + std::ptrdiff_t(length));
        if (id == "data")
            data.assign(body, body + std::ptrdiff_t(length));
        // Chunk bodies are padded to an even length and the pad byte is not counted in the size: a
        // body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {format, data};
}

class WaveFormats : public ::testing::TestWithParam<WaveCase>
{
};

TEST_P(WaveFormats, OneAudioStreamReadLikeAnAviSoundStream)
{
    const WaveCase c = GetParam();
    TempFolder folder;
    const std::string path = folder.fileStd("sound.wav");
    int status = 0;
    run(std::string("ffmpeg -v error -f lavfi -i sine=frequency=700:sample_rate=8000 -t 0.5 ")
            + c.options + " '" + path + "'",
        &status);
    ASSERT_EQ(status, 0);
    const auto [fileFormat, fileData] = waveChunks(readBytes(path));

    FilePtr file = openFile(path);
    ASSERT_TRUE(file);
    StreamPtr stream = getStream(file.get(), 0);
    ASSERT_TRUE(stream);
    // A sound file offers exactly one stream, so asking for video, or for a second stream of any
    // type, must give nothing.
    EXPECT_FALSE(getStream(file.get(), streamtypeVIDEO));
    EXPECT_FALSE(getStream(file.get(), 0, 1));

    AVISTREAMINFO info;
    ASSERT_EQ(AVIStreamInfo(stream.get(), &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.fccType, streamtypeAUDIO);
    // One stream sample is one whole block. For s16_stereo, half a second at 8000 Hz is 16000
    // bytes, and 16000 / 4 gives a length of 4000.
    EXPECT_EQ(info.dwSampleSize, c.blockAlign);
    EXPECT_EQ(info.dwScale, c.blockAlign);
    EXPECT_EQ(info.dwLength, fileData.size() / c.blockAlign);
    EXPECT_EQ(AVIStreamStart(stream.get()), 0);

    // A null buffer asks only for the size; the second call fills a buffer of that size.
    long size = 0;
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, nullptr, &size), AVIERR_OK);
    EXPECT_EQ(size, c.formatSize);
    std::vector<std::uint8_t> format(static_cast<std::size_t>(size));
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, format.data(), &size), AVIERR_OK);
    // Compares only as many bytes as the chunk in the file has, because the reported format may be
    // longer. It must not be shorter, since this form of std::equal does not check the second
    // range's length.
    EXPECT_TRUE(std::equal(fileFormat.begin(), fileFormat.end(), format.begin()))
        << "the format is kept whole, extra bytes included";
    WAVEFORMATEX wave;
    std::memcpy(&wave, format.data(), sizeof wave);
    EXPECT_EQ(wave.wFormatTag, c.formatTag);
    EXPECT_EQ(wave.nChannels, c.channels);
    EXPECT_EQ(wave.nBlockAlign, c.blockAlign);
    // With dwScale equal to the block size, rate over scale is blocks per second: 32000 / 4 = 8000
    // for s16_stereo.
    EXPECT_EQ(info.dwRate, wave.nAvgBytesPerSec);

    // All samples in blocks of an odd size, as a player reads them.
    std::vector<std::uint8_t> all;
    // 37 does not divide the length evenly: 4000 samples make 108 full reads and a last one of 4,
    // so a short final read is covered too.
    std::vector<std::uint8_t> block(c.blockAlign * 37u);
    for (long next = 0; next < long(info.dwLength);) {
        long bytes = 0, samples = 0;
        ASSERT_EQ(AVIStreamRead(stream.get(), next, 37, block.data(), long(block.size()), &bytes,
                                &samples),
                  AVIERR_OK);
        // Without progress the loop would never end, so an empty read stops the test here.
        ASSERT_GT(samples, 0);
        all.insert(all.end(), block.begin(), block.begin() + bytes);
        next += samples;
    }
    EXPECT_EQ(all, fileData);
    long bytes = 0, samples = 0;
    EXPECT_EQ(AVIStreamRead(stream.get(), long(info.dwLength), 5, block.data(), long(block.size()),
                            &bytes, &samples),
              AVIERR_OK);
    EXPECT_EQ(samples, 0) << "nothing past the end";
}

// For the PCM and float rows blockAlign is channels times bytes per sample, such as 6 * 2 = 12.
// The ADPCM row counts a whole compressed block as one sample. The lambda's names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, WaveFormats,
    ::testing::Values(WaveCase {"u8_mono", "-c:a pcm_u8", 1, 1, 1, 18},
                      WaveCase {"s16_stereo", "-ac 2 -c:a pcm_s16le", 1, 2, 4, 18},
                      WaveCase {"s24_extensible", "-c:a pcm_s24le", 0xFFFE, 1, 3, 40},
                      WaveCase {"float_extensible", "-ac 2 -c:a pcm_f32le", 0xFFFE, 2, 8, 40},
                      WaveCase {"alaw", "-c:a pcm_alaw", 6, 1, 1, 18},
                      WaveCase {"adpcm_ms", "-c:a adpcm_ms", 2, 1, 1024, 50},
                      WaveCase {"s16_six_channels", "-ac 6 -c:a pcm_s16le", 0xFFFE, 6, 12, 40}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WaveTiming, MillisecondsAndSamplesConvertAtTheSampleRate)
{
    TempFolder folder;
    const std::string path = folder.fileStd("tone.wav");
    run("ffmpeg -v error -f lavfi -i sine=sample_rate=44100 -t 0.2 -ac 2 -c:a pcm_s16le '" + path
        + "'");
    FilePtr file = openFile(path);
    StreamPtr stream = getStream(file.get(), streamtypeAUDIO);
    ASSERT_TRUE(stream);
    // The file lasts only 0.2 seconds, so this also shows that a conversion is not limited to the
    // stream's length.
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 1000), 44100);
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 420), 18522);
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 1), 45) << "rounds up to the next sample";
    EXPECT_EQ(AVIStreamSampleToTime(stream.get(), 22050), 500);
    // 44 samples last 0.998 ms, so this direction rounds down, whereas 1 ms, or 44.1 samples,
    // became 45 above.
    EXPECT_EQ(AVIStreamSampleToTime(stream.get(), 44), 0);
}

TEST(Handlers, ChosenByExtensionThenByContent)
{
    TempFolder folder;
    run("ffmpeg -v error -f lavfi -i sine=sample_rate=8000 -t 0.1 -c:a pcm_s16le '"
        + folder.fileStd("sound.wav") + "'");
    writeUncompressed(folder.fileStd("video.avi"), makePattern(8, 8, 24, 1), 1, 10);
    const std::vector<std::uint8_t> wave = readBytes(folder.fileStd("sound.wav"));
    const std::vector<std::uint8_t> avi = readBytes(folder.fileStd("video.avi"));
    // The next two names have extensions that say nothing about the content, so the open has to go
    // by the bytes. The two after them carry the other format's extension.
    writeBytes(folder.fileStd("sound.snd"), wave);
    writeBytes(folder.fileStd("video.bin"), avi);
    writeBytes(folder.fileStd("video named.wav"), avi);
    writeBytes(folder.fileStd("sound named.avi"), wave);
    writeBytes(folder.fileStd("text.txt"), {'h', 'e', 'l', 'l', 'o'});

    // Returns the result of an open and closes the file again if there is one. A release count of
    // 0 shows that the open left no further reference behind.
    const auto openResult = [&](const char *name) {
        PAVIFILE file = nullptr;
        const HRESULT result = AVIFileOpen(&file, folder.fileStd(name).c_str(), OF_READ, nullptr);
        if (file) {
            EXPECT_EQ(AVIFileRelease(file), 0u);
        }
        return result;
    };
    EXPECT_EQ(openResult("sound.snd"), AVIERR_OK);
    EXPECT_EQ(openResult("video.bin"), AVIERR_OK);
    // A known extension settles the handler: its refusal of the content is final, and the other
    // handler is not tried.
    EXPECT_EQ(openResult("video named.wav"), AVIERR_BADFORMAT);
    EXPECT_EQ(openResult("sound named.avi"), AVIERR_BADFORMAT);
    // Neither the extension nor the five bytes of content lead to a handler, which is a different
    // error from a handler rejecting the file.
    EXPECT_EQ(openResult("text.txt"), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(openResult("missing.avi"), AVIERR_FILEOPEN);
    EXPECT_EQ(openResult(""), AVIERR_FILEOPEN);
}

} // namespace
