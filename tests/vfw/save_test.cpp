/*
 * Saves streams through the AVI services and checks the files with two readers, ffmpeg's command
 * line tools and the services themselves. Most tests follow one path: write a pattern video as an
 * uncompressed AVI, take an editable copy of its stream, save that with chosen options, then
 * compare frames, packets, key frames or header fields with the source. Further tests cover
 * refused and aborted saves, reference counts, the options provider and the codec registry. Files
 * live in a temporary folder per test or per round, while the options provider is shared state
 * that its test must reset.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"
#include "vfw/codecs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>
#include <sstream>

using namespace vfw;
using namespace vfwtest;

namespace {

// The vectors are taken by value because the call needs arrays it can modify. Both must have the
// same length, as only the stream count is passed on. The streams stay the caller's to release.
HRESULT saveWith(const std::string &path, std::vector<PAVISTREAM> streams,
                 std::vector<AVICOMPRESSOPTIONS *> options)
{
    return AVISaveV(path.c_str(), nullptr, nullptr, int(streams.size()), streams.data(),
                    options.data());
}

// Quality runs from 0 to 10000, so 9500 is near the top. The key frame spacing is accompanied by
// its flag, as the data rate is where a test sets one.
AVICOMPRESSOPTIONS optionsFor(FOURCC handler)
{
    AVICOMPRESSOPTIONS options;
    options.fccType = streamtypeVIDEO;
    options.fccHandler = handler;
    options.dwQuality = 9500;
    options.dwKeyFrameEvery = 3;
    options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    return options;
}

// Maps our codec ids to the names ffprobe reports, which differ for uncompressed video. An id
// without an entry makes at() throw, so a newly added codec fails its test until it is listed
// here.
std::string codecName(const std::string &id)
{
    static const std::map<std::string, std::string> names
        = {{"raw", "rawvideo"},    {"mjpeg", "mjpeg"},       {"ffv1", "ffv1"},
           {"huffyuv", "huffyuv"}, {"utvideo", "utvideo"},   {"mpeg4", "mpeg4"},
           {"h264", "h264"},       {"msvideo1", "msvideo1"}, {"cinepak", "cinepak"}};
    return names.at(id);
}

// Runs once for each codec that availableCompressors() lists, so the set of tests follows the
// registry.
class SaveEveryCodec : public ::testing::TestWithParam<CodecInfo>
{
};

TEST_P(SaveEveryCodec, FfmpegDecodesTheFramesWeSaved)
{
    const CodecInfo codec = GetParam();
    TempFolder folder;
    const std::string source = folder.fileStd("source.avi");
    const std::string output = folder.fileStd("output.avi");
    // Exact comparison can use the noisy pattern. Lossy codecs get the smooth gradient, on which a
    // PSNR limit says something about the codec and not about the noise.
    const PatternVideo video
        = codec.lossless ? makePattern(64, 48, 24, 7) : makeGradient(64, 48, 7);
    writeUncompressed(source, video, 1, 10);
    StreamPtr editable = editableVideo(source);
    AVICOMPRESSOPTIONS options = optionsFor(codec.fourcc);
    ASSERT_EQ(saveWith(output, {editable.get()}, {&options}), AVIERR_OK);

    EXPECT_EQ(probe(output, "v:0", "codec_name"), codecName(codec.id));
    EXPECT_EQ(probe(output, "v:0", "nb_read_frames"), "7");
    // The vector-quantising codecs store 15-bit colour at best: they cannot reach 35 dB.
    const double leastPsnr = codec.id == "msvideo1" || codec.id == "cinepak" ? 28.0 : 35.0;
    const std::vector<std::uint8_t> expected = allFrames(video);
    const std::vector<std::uint8_t> decoded = ffmpegFrames(output);
    // A lossless codec must give back each byte; a lossy one is only held to the limit above.
    if (codec.lossless)
        EXPECT_EQ(decoded, expected);
    else
        EXPECT_GT(psnr(decoded, expected), leastPsnr);

    // Our own decoder reads the saved file back, stepping and jumping.
    FilePtr file = openFile(output);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    ASSERT_TRUE(frames);
    // With a spacing of 3, the key frames are 0, 3 and 6. After the steps from 0 to 3 comes a jump
    // to 6, then back to 4, which depends on 3, and at last from 5 back to 1, which depends on 0.
    // A decoder that carried on from its latest picture would give wrong frames.
    for (int i : {0, 1, 2, 3, 6, 4, 5, 1}) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        const std::vector<std::uint8_t> frame = dibToBgr(dib);
        if (codec.lossless)
            EXPECT_EQ(frame, video.bgr(i)) << "frame " << i;
        else
            EXPECT_GT(psnr(frame, video.bgr(i)), leastPsnr) << "frame " << i;
    }
}

// A still picture with a small white square moving over it: most blocks repeat from frame to
// frame, so no encoder has a reason of its own to make a key frame.
PatternVideo movingSquare(int frameCount)
{
    // A single gradient frame serves as the background, so all the change between frames comes
    // from the square.
    PatternVideo video = makeGradient(64, 48, 1);
    const std::vector<std::uint8_t> background = video.frames[0];
    const std::size_t stride = background.size() / std::size_t(video.height);
    video.frames.clear();
    for (int f = 0; f < frameCount; ++f) {
        std::vector<std::uint8_t> pixels = background;
        // The square is 8 pixels wide and moves 4 pixels per frame, starting at the left edge. In
        // frame 7 it covers columns 28 to 35. It fits the width of 64 for up to 15 frames; beyond
        // that it would run into the next row.
        for (std::size_t y = 16; y < 24; ++y)
            std::fill_n(pixels.begin() + std::ptrdiff_t(y * stride + 3 * 4 * std::size_t(f)), 3 * 8,
                        255);
        video.frames.push_back(std::move(pixels));
    }
    return video;
}

// "Key Frame Every N": codecs with a spacing flag frames 0, N, 2N, ... and no others; codecs
// whose frames all stand alone flag every frame. Read from the index by our reader and by ffprobe.
TEST_P(SaveEveryCodec, KeyFramesFollowTheChosenSpacing)
{
    const CodecInfo codec = GetParam();
    TempFolder folder;
    const std::string source = folder.fileStd("source.avi");
    const std::string output = folder.fileStd("output.avi");
    constexpr int frameCount = 8;
    writeUncompressed(source, movingSquare(frameCount), 1, 10);
    StreamPtr editable = editableVideo(source);
    // Both rounds save to the same path, so the second also replaces a finished file. The file and
    // stream opened for checking are released at the end of each round, before the next save.
    for (const std::uint32_t spacing : {1u, 3u}) {
        SCOPED_TRACE("key frame every " + std::to_string(spacing));
        AVICOMPRESSOPTIONS options = optionsFor(codec.fourcc);
        options.dwKeyFrameEvery = spacing;
        ASSERT_EQ(saveWith(output, {editable.get()}, {&options}), AVIERR_OK);

        // ffprobe prints one line of flags per packet, in file order, so the nth line belongs to
        // frame n.
        std::istringstream probed(run("ffprobe -v error -select_streams v:0 -show_packets"
                                      " -show_entries packet=flags -of csv=p=0 '"
                                      + output + "'"));
        FilePtr file = openFile(output);
        StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
        ASSERT_EQ(AVIStreamLength(stream.get()), frameCount);
        for (int i = 0; i < frameCount; ++i) {
            // With spacing 3 the expected key frames are 0, 3 and 6; with spacing 1, or for a
            // codec without a spacing, all eight are.
            const bool key = !codec.supportsKeyFrames || i % int(spacing) == 0;
            std::string flags;
            // If ffprobe lists too few packets, the string stays empty and counts as not a key
            // frame, so a missing key packet fails the check.
            std::getline(probed, flags);
            EXPECT_EQ(AVIStreamIsKeyFrame(stream.get(), i), key) << "frame " << i;
            EXPECT_EQ(flags.starts_with('K'), key) << "frame " << i << " ffprobe: " << flags;
        }
    }
}

// The codec id becomes part of the test name. gtest therefore needs ids that are unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Codecs, SaveEveryCodec, ::testing::ValuesIn(availableCompressors()),
                         [](const auto &info) { return info.param.id; });

// Key frame spacing, data rate and quality reach the encoder.
TEST(Save, CompressionOptionsShapeTheOutput)
{
    TempFolder folder;
    writeUncompressed(folder.fileStd("source.avi"), makePattern(160, 120, 24, 12), 1, 10);
    StreamPtr editable = editableVideo(folder.fileStd("source.avi"));
    // Options come in by value, so each save starts from what its caller set. The path is returned
    // even when the save fails, and the checks on the file then fail as well.
    const auto saved = [&](AVICOMPRESSOPTIONS options, const char *name) {
        const std::string path = folder.fileStd(name);
        EXPECT_EQ(saveWith(path, {editable.get()}, {&options}), AVIERR_OK);
        return path;
    };
    // Twelve frames with a spacing of 4 must have their key frames at 0, 4 and 8.
    AVICOMPRESSOPTIONS every4 = optionsFor(mmioFOURCC('F', 'M', 'P', '4'));
    every4.dwKeyFrameEvery = 4;
    FilePtr file = openFile(saved(every4, "keys.avi"));
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    for (long i = 0; i < 12; ++i)
        EXPECT_EQ(AVIStreamIsKeyFrame(stream.get(), i), i % 4 == 0) << "frame " << i;

    // Both saves differ only in the data rate. The products demand that the low rate file is
    // smaller than three quarters of the high rate one, a loose bound that does not depend on
    // exact encoder sizes.
    AVICOMPRESSOPTIONS low = optionsFor(mmioFOURCC('F', 'M', 'P', '4'));
    low.dwFlags |= AVICOMPRESSF_DATARATE;
    low.dwBytesPerSecond = 2000;
    AVICOMPRESSOPTIONS high = low;
    high.dwBytesPerSecond = 400000;
    // The encoder cannot reach so low a rate on noise, but it must try.
    EXPECT_LT(readBytes(saved(low, "low.avi")).size() * 4,
              readBytes(saved(high, "high.avi")).size() * 3);

    // The lowest quality must give less than half the bytes of the highest, so an encoder that
    // ignored the setting would fail.
    AVICOMPRESSOPTIONS worst = optionsFor(mmioFOURCC('M', 'J', 'P', 'G'));
    worst.dwQuality = 0;
    AVICOMPRESSOPTIONS best = worst;
    best.dwQuality = 10000;
    EXPECT_LT(readBytes(saved(worst, "worst.avi")).size() * 2,
              readBytes(saved(best, "best.avi")).size());
}

// Per video packet as ffmpeg reads the file: its flags and the MD5 of its bytes.
std::vector<std::string> packetFlagsAndHashes(const std::string &path)
{
    // Two tools list the same packets in the same order, and the results are joined line by line.
    // The stream is copied, not decoded, so the hashes cover the compressed bytes as stored.
    std::istringstream flags(run("ffprobe -v error -select_streams v:0 -show_entries packet=flags"
                                 " -of csv=p=0 '"
                                 + path + "'"));
    std::istringstream hashes(
        run("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 -"));
    std::vector<std::string> packets;
    // Only lines that describe a packet take a line from the flags. Reading one for a comment line
    // as well would shift every later pair.
    for (std::string flag, line; std::getline(hashes, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::getline(flags, flag);
        // The hash is the last field of the line, so everything after the last space is taken. The
        // flags come first in the result, which lets a caller test the first character for 'K'.
        packets.push_back(flag + " " + line.substr(line.rfind(' ') + 1));
    }
    return packets;
}

// A frame whose source equals the one before takes its packet when packets stand alone:
// the file is what compressing every frame gives. Codecs whose frames depend on others
// compress every frame.
TEST(Save, RepeatedFramesTakeTheSamePacketOnlyWhenPacketsStandAlone)
{
    struct Case
    {
        const char *name;
        FOURCC fourcc;
        std::uint32_t keyFrameEvery;
        // Whether a repeated picture is expected to get the very packet of its first showing.
        bool reuses;
    };
    // FFV1 appears twice because the spacing decides: at 1 each packet stands alone, at 3 it does
    // not. MPEG-4 and Cinepak are expected to compress repeats anew even when every frame is a key
    // frame.
    const Case cases[] = {
        {"mjpeg", mmioFOURCC('M', 'J', 'P', 'G'), 3, true},
        {"huffyuv", mmioFOURCC('H', 'F', 'Y', 'U'), 3, true},
        {"utvideo", mmioFOURCC('U', 'L', 'R', 'G'), 3, true},
        {"ffv1 all key", mmioFOURCC('F', 'F', 'V', '1'), 1, true},
        {"ffv1", mmioFOURCC('F', 'F', 'V', '1'), 3, false},
        {"mpeg4 all key", mmioFOURCC('F', 'M', 'P', '4'), 1, false},
        {"cinepak all key", mmioFOURCC('c', 'v', 'i', 'd'), 1, false},
        {"mpeg4", mmioFOURCC('F', 'M', 'P', '4'), 3, false},
    };
    TempFolder folder;
    const PatternVideo distinct = makeGradient(64, 48, 3);
    // Pictures A B C shown as A A A B B C A, the second A as an empty chunk: each picture
    // compressed on its own is the reference.
    const std::vector<int> shown = {0, 0, 0, 1, 1, 2, 0};
    // Copying the whole video keeps the size and depth; only the list of frames is built again.
    PatternVideo repeated = distinct;
    repeated.frames.clear();
    for (const int picture : shown)
        repeated.frames.push_back(distinct.frames[std::size_t(picture)]);
    // writeUncompressed skips an empty frame, so position 1 becomes a gap that shows the picture
    // before it. Repeats are thus tested both as equal pixels and as an empty chunk.
    repeated.frames[1].clear();
    // Takes the three pictures one after the other and lays them out as shown. At 64 x 48 a
    // picture is 9216 bytes, so picture 2 is copied from bytes 18432 to 27648.
    const auto inShownOrder = [&](const std::vector<std::uint8_t> &pictures) {
        const std::size_t frameBytes = pictures.size() / 3;
        std::vector<std::uint8_t> frames;
        for (const int picture : shown)
            frames.insert(frames.end(), pictures.begin() + picture * frameBytes,
                          pictures.begin() + (picture + 1) * frameBytes);
        return frames;
    };
    writeUncompressed(folder.fileStd("distinct.avi"), distinct, 1, 10);
    writeUncompressed(folder.fileStd("repeated.avi"), repeated, 1, 10);
    StreamPtr distinctStream = editableVideo(folder.fileStd("distinct.avi"));
    StreamPtr repeatedStream = editableVideo(folder.fileStd("repeated.avi"));

    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        AVICOMPRESSOPTIONS options = optionsFor(test.fourcc);
        options.dwKeyFrameEvery = test.keyFrameEvery;
        const std::string once = folder.fileStd("once.avi");
        const std::string saved = folder.fileStd("saved.avi");
        // The first file holds each picture compressed once, as the reference; the second holds
        // the seven frames with repeats. The same options go to both, so any difference in packets
        // comes from the repeats.
        ASSERT_EQ(saveWith(once, {distinctStream.get()}, {&options}), AVIERR_OK);
        ASSERT_EQ(saveWith(saved, {repeatedStream.get()}, {&options}), AVIERR_OK);

        const std::vector<std::string> packets = packetFlagsAndHashes(saved);
        // A repeat must still produce a packet of its own. The check also guards the indexing
        // below.
        ASSERT_EQ(packets.size(), shown.size());
        if (test.reuses) {
            const std::vector<std::string> reference = packetFlagsAndHashes(once);
            ASSERT_EQ(reference.size(), 3u);
            // Flags are compared along with the hash. Frame 4 shows picture 1, for example, so its
            // packet must equal packet 1 of the reference.
            for (std::size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(packets[i], reference[std::size_t(shown[i])]) << "frame " << i;
            EXPECT_EQ(ffmpegFrames(saved), inShownOrder(ffmpegFrames(once)));
        } else {
            // The second A has the same pixels as the first, yet its packet must differ in flags
            // or bytes, which shows that it went through the encoder again.
            EXPECT_NE(packets[1], packets[0]);
            // Frames that depend on the one before are not key frames.
            for (std::size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(packets[i][0] == 'K', i % test.keyFrameEvery == 0) << "frame " << i;
            // The decoded frames must also look right in order. Identical frames score 100, so the
            // one limit serves the lossless codec as well as the lossy ones.
            EXPECT_GT(psnr(ffmpegFrames(saved), inShownOrder(allFrames(distinct))), 35.0);
        }
    }
}

TEST(Save, LowDepthFramesAreExpandedForCodecsThatNeedMore)
{
    // The three depths have palettes of 2, 16 and 256 colours. FFV1 loses nothing, so every pixel
    // must come out as exactly the palette colour its index names.
    for (const int bits : {1, 4, 8}) {
        TempFolder folder;
        const PatternVideo video = makePattern(32, 16, bits, 3);
        writeUncompressed(folder.fileStd("source.avi"), video, 1, 10);
        StreamPtr editable = editableVideo(folder.fileStd("source.avi"));
        AVICOMPRESSOPTIONS options = optionsFor(mmioFOURCC('F', 'F', 'V', '1'));
        ASSERT_EQ(saveWith(folder.fileStd("out.avi"), {editable.get()}, {&options}), AVIERR_OK);
        EXPECT_EQ(ffmpegFrames(folder.fileStd("out.avi")), allFrames(video)) << bits << " bits";
    }
}

TEST(Save, EmptyOptionsCopyTheStreamAsItIs)
{
    TempFolder folder;
    const PatternVideo video = makePattern(20, 10, 8, 4);
    // The rate is an odd fraction, about 23.8 frames per second. The scale and rate are checked
    // separately below, so even an equal but reduced fraction such as 500 / 21 would fail.
    writeUncompressed(folder.fileStd("source.avi"), video, 42, 1000);
    StreamPtr editable = editableVideo(folder.fileStd("source.avi"));
    AVICOMPRESSOPTIONS zeroed;
    // A missing options pointer and a default options object must both lead to a plain copy. The
    // cast gives both list entries the same type, which the loop needs to deduce one.
    for (AVICOMPRESSOPTIONS *options : {static_cast<AVICOMPRESSOPTIONS *>(nullptr), &zeroed}) {
        ASSERT_EQ(saveWith(folder.fileStd("out.avi"), {editable.get()}, {options}), AVIERR_OK);
        FilePtr file = openFile(folder.fileStd("out.avi"));
        StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
        AVISTREAMINFO info;
        AVIStreamInfo(stream.get(), &info, sizeof info);
        EXPECT_EQ(info.dwScale, 42u);
        EXPECT_EQ(info.dwRate, 1000u);
        // One byte per pixel and 20 pixels per row make 200 bytes. Comparing them with the source
        // frame shows that the palette indices themselves were kept, not just the colours they
        // stand for.
        std::vector<std::uint8_t> sample(video.frames[2].size());
        ASSERT_EQ(
            AVIStreamRead(stream.get(), 2, 1, sample.data(), long(sample.size()), nullptr, nullptr),
            AVIERR_OK);
        EXPECT_EQ(sample, video.frames[2]);
    }
}

TEST(Save, SoundIsCopiedAndInterleavedAboutOncePerSecond)
{
    TempFolder folder;
    const std::string wave = folder.fileStd("sound.wav");
    run("ffmpeg -v error -f lavfi -i sine=frequency=300:sample_rate=22050 -t 3.5 -ac 2 "
        "-c:a pcm_s16le '"
        + wave + "'");
    // Thirty frames at 10 per second last 3 seconds, half a second less than the sound, so the
    // save also has to handle streams of unequal length.
    writeUncompressed(folder.fileStd("source.avi"), makePattern(16, 16, 24, 30), 1, 10);
    StreamPtr video = editableVideo(folder.fileStd("source.avi"));
    FilePtr soundFile = openFile(wave);
    ASSERT_TRUE(soundFile);
    StreamPtr sound = getStream(soundFile.get(), 0);
    PAVISTREAM editableSound = nullptr;
    ASSERT_EQ(CreateEditableStream(&editableSound, sound.get()), AVIERR_OK);
    StreamPtr audio(editableSound);
    // The source stream and its file are let go before the save, so the editable copy must be able
    // to supply the samples by itself.
    sound.reset();
    soundFile.reset();

    const std::string output = folder.fileStd("with sound.avi");
    ASSERT_EQ(saveWith(output, {video.get(), audio.get()}, {nullptr, nullptr}), AVIERR_OK);
    EXPECT_EQ(probe(output, "a:0", "codec_name"), "pcm_s16le");
    EXPECT_EQ(probe(output, "a:0", "channels"), "2");
    const std::string decodedSound = run("ffmpeg -v error -i '" + output + "' -map 0:a -f s16le -");
    const std::string originalSound = run("ffmpeg -v error -i '" + wave + "' -f s16le -");
    // Two channels of two bytes make 4 bytes per sample: 22050 * 4 * 3.5 = 308700. Multiplying by
    // 7 before halving keeps the sum in whole numbers.
    EXPECT_EQ(decodedSound.size(), 22050u * 4 * 7 / 2);
    EXPECT_TRUE(decodedSound == originalSound) << "sound copied unchanged";

    // File order of the chunks: sound, then at most one second of frames, and so on.
    const std::string order = run("ffprobe -v error -show_entries packet=stream_index "
                                  "-of csv=p=0 '"
                                  + output + "'");
    // From here on the counter hides the function run(), so any further command must be run before
    // this line.
    std::size_t longestVideoRun = 0, run = 0, soundChunks = 0;
    // Each packet appears as its stream number, 0 for video and 1 for sound; line breaks fall
    // through both tests. A sound packet ends the current run of frames.
    for (const char c : order) {
        if (c == '0')
            longestVideoRun = std::max(longestVideoRun, ++run);
        else if (c == '1')
            run = 0, ++soundChunks;
    }
    // Sound comes first so that a player has it ready when the pictures start. At 10 frames per
    // second, one second is a run of 10, and 3.5 seconds of sound cut about once per second give
    // at least 4 packets.
    EXPECT_EQ(order.substr(0, 1), "1");
    EXPECT_LE(longestVideoRun, 10u);
    EXPECT_GE(soundChunks, 4u);
}

TEST(Save, AFailedSaveLeavesTheExistingFileAndNoTemporaryFile)
{
    TempFolder folder;
    writeUncompressed(folder.fileStd("source.avi"), makePattern(16, 16, 24, 3), 1, 10);
    StreamPtr editable = editableVideo(folder.fileStd("source.avi"));
    const std::string output = folder.fileStd("output.avi");
    // Four known bytes stand in for the user's earlier file. They are not an AVI, so any write to
    // the file is easy to notice.
    writeBytes(output, {'k', 'e', 'e', 'p'});
    AVICOMPRESSOPTIONS unknown = optionsFor(mmioFOURCC('Z', 'Z', 'Z', 'Z'));
    EXPECT_EQ(saveWith(output, {editable.get()}, {&unknown}), AVIERR_NOCOMPRESSOR);
    EXPECT_EQ(readBytes(output), (std::vector<std::uint8_t> {'k', 'e', 'e', 'p'}));
    // Only source.avi and output.avi may remain. Hidden files are counted too, so a leftover with
    // a leading dot would be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The folder does not exist, so the output cannot be created, and the error must be the one
    // for opening and not for compressing.
    EXPECT_EQ(saveWith(folder.fileStd("missing/output.avi"), {editable.get()}, {nullptr}),
              AVIERR_FILEOPEN);
    // A nonzero answer from the progress callback asks for the save to stop. The lambda captures
    // nothing, which is what lets it pass as a plain function pointer.
    const auto abort = [](int) -> long { return 1; };
    EXPECT_EQ(
        AVISaveV(output.c_str(), nullptr, abort, 1, std::vector {editable.get()}.data(), nullptr),
        AVIERR_USERABORT);
    // The abort must also leave the earlier file alone; its size is still the four bytes written
    // at the start.
    EXPECT_EQ(readBytes(output).size(), 4u);
}

// A stream header whose scale or rate is 0 gives no time for any sample: saving such a
// stream is refused with an error, leaving no output, whether it is copied or compressed.
TEST(Save, AStreamWithoutARateIsRefused)
{
    struct Row
    {
        const char *field;
        std::size_t offset; // within the stream header
    };
    // In the stream header, five 4-byte units come before dwScale, which puts it at byte 20 and
    // dwRate right behind it at 24. Each round damages one field and leaves the other valid.
    for (const Row row : {Row {"dwScale", 20}, Row {"dwRate", 24}}) {
        SCOPED_TRACE(row.field);
        TempFolder folder;
        const std::string source = folder.fileStd("source.avi");
        writeUncompressed(source, makePattern(16, 8, 24, 3), 42, 1000);
        std::vector<std::uint8_t> bytes = readBytes(source);
        const auto header
            = std::search(bytes.begin(), bytes.end(), std::begin("strh"), std::begin("strh") + 4);
        ASSERT_NE(header, bytes.end());
        // The tag and the chunk size take 8 bytes before the header data begins, so dwRate is
        // found 8 + 24 = 32 bytes after the start of the tag.
        std::fill_n(header + 8 + std::ptrdiff_t(row.offset), 4, 0);
        writeBytes(source, bytes);

        FilePtr file = openFile(source);
        // The damaged file must still open and hand out its stream. Only the save may refuse it,
        // so a failure here would mean that the test never reached its subject.
        ASSERT_TRUE(file);
        StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
        ASSERT_TRUE(stream);
        AVICOMPRESSOPTIONS mjpeg = optionsFor(mmioFOURCC('M', 'J', 'P', 'G'));
        // Null options take the copying path and the MJPEG options the compressing path; each has
        // to refuse the stream.
        for (AVICOMPRESSOPTIONS *options : {static_cast<AVICOMPRESSOPTIONS *>(nullptr), &mjpeg}) {
            const std::string output = folder.fileStd("output.avi");
            EXPECT_NE(saveWith(output, {stream.get()}, {options}), AVIERR_OK);
            // The folder is new in each round and nothing else writes this name, so the file can
            // exist only if the refused save left it.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
        }
    }
}

// As the composition does it: frames written to a scratch file, an editable copy made, the
// stream and the file released (counting the references), then the copy saved.
TEST(Save, EditableStreamOfAWrittenStreamOutlivesItsFile)
{
    // Raw handles are used for the file and the written stream because the test checks the count
    // that each release returns. Owning pointers would release them a second time.
    TempFolder folder;
    const PatternVideo video = makePattern(24, 12, 8, 5);
    PAVIFILE scratch = nullptr;
    ASSERT_EQ(
        AVIFileOpen(&scratch, folder.fileStd("~AWTemp.avi").c_str(), OF_WRITE | OF_CREATE, nullptr),
        AVIERR_OK);
    AVISTREAMINFO info;
    info.fccType = streamtypeVIDEO;
    info.dwScale = 42;
    info.dwRate = 1000;
    info.rcFrame = {0, 0, 24, 12};
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileCreateStream(scratch, &stream, &info), AVIERR_OK);
    const std::vector<std::uint8_t> format = video.formatBlock();
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, format.data(), long(format.size())), AVIERR_OK);
    // The last two arguments report how many samples and bytes were written. Each call stores one
    // frame of 24 * 12 = 288 bytes, as rows of 24 bytes need no padding.
    for (long i = 0; i < 5; ++i) {
        long samples = 0, bytes = 0;
        ASSERT_EQ(AVIStreamWrite(stream, i, 1, video.frames[std::size_t(i)].data(),
                                 long(video.frames[std::size_t(i)].size()), AVIIF_KEYFRAME,
                                 &samples, &bytes),
                  AVIERR_OK);
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(bytes, long(video.frames[0].size()));
    }
    PAVISTREAM editable = nullptr;
    // The copy is made while the source stream is still open, and is the only thing kept after the
    // releases below.
    ASSERT_EQ(CreateEditableStream(&editable, stream), AVIERR_OK);
    StreamPtr copy(editable);
    // A count of 0 shows that the editable copy holds no counted reference to the stream it came
    // from.
    EXPECT_EQ(AVIStreamRelease(stream), 0u);
    // Going up to 2 means that the count was 1 before: neither the released stream nor the
    // editable copy still counts on the file. The second release then takes it to 0.
    EXPECT_EQ(AVIFileAddRef(scratch), 2u);
    EXPECT_EQ(AVIFileRelease(scratch), 1u);
    EXPECT_EQ(AVIFileRelease(scratch), 0u);

    AVISTREAMINFO copied;
    // The copy is asked for its length and scale after the file is gone, so the answers must come
    // from what it kept itself.
    ASSERT_EQ(AVIStreamInfo(copy.get(), &copied, sizeof copied), AVIERR_OK);
    EXPECT_EQ(copied.dwLength, 5u);
    EXPECT_EQ(copied.dwScale, 42u);
    // The handler for uncompressed pictures keeps the frames exact, so the output can be compared
    // byte for byte.
    AVICOMPRESSOPTIONS options = optionsFor(comptypeDIB);
    const std::string output = folder.fileStd("output.avi");
    ASSERT_EQ(saveWith(output, {copy.get()}, {&options}), AVIERR_OK);
    EXPECT_EQ(ffmpegFrames(output), allFrames(video));
    // The scratch file must be a complete AVI too, once its last reference is released; ffmpeg
    // reads it without help from the services.
    EXPECT_EQ(ffmpegFrames(folder.fileStd("~AWTemp.avi")), allFrames(video));
}

TEST(Save, ReplacesAnExistingFileOnSuccess)
{
    TempFolder folder;
    writeUncompressed(folder.fileStd("source.avi"), makePattern(16, 16, 24, 3), 1, 10);
    StreamPtr editable = editableVideo(folder.fileStd("source.avi"));
    const std::string output = folder.fileStd("output.avi");
    // The old content is no AVI, so finding three frames afterwards proves that the save replaced
    // it.
    writeBytes(output, {'o', 'l', 'd'});
    ASSERT_EQ(saveWith(output, {editable.get()}, {nullptr}), AVIERR_OK);
    EXPECT_EQ(probe(output, "v:0", "nb_read_frames"), "3");
}

// Answers in place of a dialog: it notes the flags it was given, fills in fixed options and
// returns the preset answer. The options are changed even when it answers false, so a caller must
// go by the return value.
class FixedChoice : public CompressionProvider
{
public:
    bool answer = true;
    unsigned flagsSeen = 0;
    bool chooseOptions(PAVISTREAM, unsigned flags, AVICOMPRESSOPTIONS &options) override
    {
        flagsSeen = flags;
        options.fccHandler = mmioFOURCC('M', 'J', 'P', 'G');
        options.dwQuality = 8000;
        return answer;
    }
};

TEST(SaveOptions, AskTheProviderAndReportItsCancel)
{
    TempFolder folder;
    writeUncompressed(folder.fileStd("source.avi"), makePattern(16, 16, 24, 1), 1, 10);
    FilePtr file = openFile(folder.fileStd("source.avi"));
    // Ownership is taken out of the smart pointer because the call wants the address of a raw
    // handle. The release at the end of the test pairs with this.
    PAVISTREAM stream = getStream(file.get(), streamtypeVIDEO).release();
    AVICOMPRESSOPTIONS options;
    AVICOMPRESSOPTIONS *list[] = {&options};

    // Without a provider there is nobody to ask, and the call must report this like a cancel.
    setCompressionProvider(nullptr);
    EXPECT_FALSE(AVISaveOptions(nullptr, ICMF_CHOOSE_KEYFRAME, 1, &stream, list));
    // The provider lives on the stack while only its address is registered. The checks after this
    // are EXPECTs, which do not leave the test early, so the reset to null below is reached before
    // the object goes away.
    FixedChoice provider;
    setCompressionProvider(&provider);
    EXPECT_TRUE(
        AVISaveOptions(nullptr, ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE, 1, &stream, list));
    // Both flags must arrive together and unchanged, and the handler the provider chose must show
    // up in the caller's own options.
    EXPECT_EQ(provider.flagsSeen, ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE);
    EXPECT_EQ(options.fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
    provider.answer = false;
    EXPECT_FALSE(AVISaveOptions(nullptr, 0, 1, &stream, list));
    setCompressionProvider(nullptr);
    AVIStreamRelease(stream);
}

TEST(Registry, OffersUncompressedFirstAndTheBuiltInCodecs)
{
    const std::vector<CodecInfo> codecs = availableCompressors();
    // An empty list ends the test here, before the first entry is read.
    ASSERT_FALSE(codecs.empty());
    EXPECT_EQ(codecs[0].name, "Full Frames (Uncompressed)");
    EXPECT_EQ(codecs[0].fourcc, comptypeDIB);
    // The lookup gives null for an unknown id, so it is asserted before the result is
    // dereferenced.
    ASSERT_TRUE(findCompressor("mjpeg"));
    EXPECT_FALSE(findCompressor("mjpeg")->lossless);
    EXPECT_TRUE(findCompressor("mjpeg")->supportsQuality);
    // Lookup by code and lookup by id must lead to the same entry, not merely to equal ones, as
    // the pointers themselves are compared.
    EXPECT_EQ(findCompressor(mmioFOURCC('M', 'J', 'P', 'G')), findCompressor("mjpeg"));
    EXPECT_EQ(findCompressor("nonesuch"), nullptr);
}

} // namespace
