#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

using namespace vfw;
using namespace vfwtest;

// The largest single allocation made through operator new, so that a test can show that a
// size field alone never sizes a buffer.
static std::atomic<std::size_t> largestAllocation {0};

void *operator new(std::size_t size)
{
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) { }
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

std::size_t find(const std::vector<std::uint8_t> &bytes, const char *text, std::size_t from = 0)
{
    const std::string_view view(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const std::size_t at = view.find(text, from);
    EXPECT_NE(at, std::string_view::npos) << text;
    return at;
}

void putU32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

struct Outcome
{
    HRESULT result = AVIERR_OK;
    long frames = -1; // length of the video stream when opened
    long readable = 0; // frames that decode
};

// Opens a file and reads everything in it, as the player would.
Outcome readEverything(const std::string &path)
{
    Outcome outcome;
    PAVIFILE file = nullptr;
    outcome.result = AVIFileOpen(&file, path.c_str(), OF_READ, nullptr);
    if (outcome.result != AVIERR_OK)
        return outcome;
    FilePtr owner(file);
    PAVISTREAM stream = nullptr;
    for (long i = 0; AVIFileGetStream(file, &stream, 0, i) == AVIERR_OK; ++i) {
        StreamPtr held(stream);
        AVISTREAMINFO info;
        AVIStreamInfo(stream, &info, sizeof info);
        const long start = AVIStreamStart(stream);
        const long length = AVIStreamLength(stream);
        std::vector<std::uint8_t> buffer(1 << 16);
        for (long s = 0; s < length && s < 2000; s += 50)
            AVIStreamRead(stream, start + s, 50, buffer.data(), long(buffer.size()), nullptr,
                          nullptr);
        for (const long sample : {start, start + length})
            AVIStreamTimeToSample(stream, AVIStreamSampleToTime(stream, sample));
        if (info.fccType != streamtypeVIDEO)
            continue;
        outcome.frames = length;
        if (GetFramePtr frames {AVIStreamGetFrameOpen(stream, nullptr)}) {
            for (long f = 0; f <= length; ++f)
                outcome.readable += AVIStreamGetFrame(frames.get(), f) != nullptr;
        }
    }
    return outcome;
}

// What a damaged file may give: a result code that callers name, and when it opens, no more
// frames than its video stream claims (the one past the end is never a frame).
void expectACodeAndNoPhantomFrames(const Outcome &outcome, const std::string &what)
{
    const HRESULT known[] = {AVIERR_OK,       AVIERR_BADFORMAT, AVIERR_MEMORY,
                             AVIERR_FILEREAD, AVIERR_FILEOPEN,  REGDB_E_CLASSNOTREG};
    EXPECT_NE(std::find(std::begin(known), std::end(known), outcome.result), std::end(known))
        << what << ": result " << std::hex << outcome.result;
    if (outcome.result == AVIERR_OK) {
        EXPECT_LE(outcome.readable, std::max(outcome.frames, 0L)) << what;
    }
}

class BadInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeUncompressed(original(), video, 1, 10);
        bytes = readBytes(original());
    }
    std::string original() const { return folder.fileStd("good.avi"); }
    std::string damaged(const std::vector<std::uint8_t> &content) const
    {
        const std::string path = folder.fileStd("bad.avi");
        writeBytes(path, content);
        return path;
    }

    TempFolder folder;
    PatternVideo video = makePattern(16, 8, 24, 6);
    std::vector<std::uint8_t> bytes;
};

TEST_F(BadInput, HugeSizeFieldsInASmallFileAllocateNothingLarge)
{
    struct Case
    {
        const char *chunk;
        int sizeOffset; // from the chunk id
        HRESULT result;
        long readable;
    };
    const Case cases[] = {
        {"hdrl", -4, AVIERR_BADFORMAT, 0}, // the header list claims 4 GiB
        {"strf", 4, AVIERR_BADFORMAT, 0}, // the format runs past its list
        {"strh", 4, AVIERR_BADFORMAT, 0},
        {"idx1", 4, AVIERR_OK, 6}, // a broken index: the frames are found by scanning
        {"movi", -4, AVIERR_OK, 6},
    };
    ASSERT_LT(bytes.size(), 16384u);
    for (const Case &c : cases) {
        std::vector<std::uint8_t> content = bytes;
        putU32(content, std::size_t(std::ptrdiff_t(find(content, c.chunk)) + c.sizeOffset),
               0xFFFFFFF0u);
        largestAllocation = 0;
        const Outcome outcome = readEverything(damaged(content));
        EXPECT_EQ(outcome.result, c.result) << c.chunk;
        EXPECT_EQ(outcome.readable, c.readable) << c.chunk;
        EXPECT_LT(largestAllocation.load(), std::size_t(1) << 20) << c.chunk;
    }
}

TEST_F(BadInput, IndexEntriesOutsideTheFileAreLeftOut)
{
    std::vector<std::uint8_t> content = bytes;
    const std::size_t idx1 = find(content, "idx1");
    putU32(content, idx1 + 8 + 2 * 16 + 8, 0x7FFFFFF0u); // entry 2: dwChunkOffset
    putU32(content, idx1 + 8 + 4 * 16 + 12, 0x7FFFFFF0u); // entry 4: dwChunkLength
    const Outcome outcome = readEverything(damaged(content));
    EXPECT_EQ(outcome.result, AVIERR_OK);
    EXPECT_EQ(outcome.frames, 4);
}

TEST_F(BadInput, AbsoluteIndexOffsetsAreRecognised)
{
    std::vector<std::uint8_t> content = bytes;
    const std::size_t idx1 = find(content, "idx1");
    const std::size_t movi = find(content, "movi");
    for (std::size_t entry = idx1 + 8; entry + 16 <= content.size(); entry += 16) {
        std::uint32_t offset;
        std::memcpy(&offset, content.data() + entry + 8, 4);
        putU32(content, entry + 8, offset + std::uint32_t(movi));
    }
    const std::string path = damaged(content);
    FilePtr file = openFile(path);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    ASSERT_TRUE(frames);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dibToBgr(AVIStreamGetFrame(frames.get(), i)), video.bgr(i));
}

TEST_F(BadInput, TruncatedFilesAreReadableUpToTheLastWholeChunk)
{
    const std::size_t frameChunk = 8 + video.frames[0].size();
    const std::size_t firstFrame = find(bytes, "00db");
    for (const std::size_t wholeFrames : {0u, 1u, 3u, 5u}) {
        // Cut in the middle of the next frame: the index at the end is lost too.
        const std::size_t cut = firstFrame + wholeFrames * frameChunk + frameChunk / 2;
        const std::string path = damaged({bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)});
        FilePtr file = openFile(path);
        ASSERT_TRUE(file) << wholeFrames;
        StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
        ASSERT_EQ(AVIStreamLength(stream.get()), long(wholeFrames));
        GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
        for (std::size_t i = 0; i < wholeFrames; ++i)
            EXPECT_EQ(dibToBgr(AVIStreamGetFrame(frames.get(), long(i))), video.bgr(int(i)));
        EXPECT_EQ(AVIStreamGetFrame(frames.get(), long(wholeFrames)), nullptr);
    }
    // Cut inside the headers: no file.
    for (const std::size_t cut : {0u, 11u, 40u, 200u}) {
        const Outcome outcome
            = readEverything(damaged({bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)}));
        EXPECT_EQ(outcome.result, AVIERR_BADFORMAT) << cut;
    }
}

TEST_F(BadInput, ImpossibleFrameFormatsGiveNoDecoderOrNoFrames)
{
    const std::size_t strf = find(bytes, "strf") + 8;
    struct Case
    {
        std::size_t offset;
        std::uint32_t value;
    };
    const Case cases[] = {
        {strf + 4, 100000}, // biWidth
        {strf + 8, 0}, // biHeight
        {strf + 4, 0x7FFFFFFF}, // biWidth
        {strf + 14, 7}, // biBitCount
        {strf + 16, 0x5A5A5A5A}, // biCompression: no such codec
        {strf + 16, BI_RLE8}, // compressed, but the chunks are not RLE
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> content = bytes;
        putU32(content, c.offset, c.value);
        largestAllocation = 0;
        const Outcome outcome = readEverything(damaged(content));
        EXPECT_EQ(outcome.result, AVIERR_OK);
        EXPECT_LT(largestAllocation.load(), std::size_t(1) << 20);
    }
}

// A super index whose entries all name the same part index: it is read, but its repeats add no
// more entries than the file could hold.
TEST(BadInputIndex, RepeatedPartIndexesAreBounded)
{
    TempFolder folder;
    const std::string path = folder.fileStd("parts.avi");
    setRiffPartLimit(16 * 1024);
    writeUncompressed(path, makePattern(16, 8, 24, 60), 1, 10);
    setRiffPartLimit(defaultRiffPartLimit);
    std::vector<std::uint8_t> bytes = readBytes(path);
    const std::size_t indx = find(bytes, "indx") + 8;
    const std::uint32_t capacity = 256;
    putU32(bytes, indx + 4, capacity); // nEntriesInUse
    for (std::uint32_t i = 1; i < capacity; ++i)
        std::memcpy(bytes.data() + indx + 24 + 16 * i, bytes.data() + indx + 24, 16);
    writeBytes(path, bytes);

    largestAllocation = 0;
    FilePtr file = openFile(path);
    ASSERT_TRUE(file);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    EXPECT_LE(std::size_t(AVIStreamLength(stream.get())), bytes.size() / 8);
    EXPECT_LT(largestAllocation.load(), std::size_t(1) << 20);
    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    EXPECT_TRUE(AVIStreamGetFrame(frames.get(), 0));
}

// Times and samples are exact for every 32-bit scale and rate, and a result that does not fit
// a long is held at the end of its range.
TEST(BadInputTiming, ConversionsNeverOverflow)
{
    constexpr long most = std::numeric_limits<long>::max(),
                   least = std::numeric_limits<long>::min();
    struct Case
    {
        std::uint32_t scale, rate;
        long sampleOrTime;
        long time; // AVIStreamSampleToTime
        long sample; // AVIStreamTimeToSample
    };
    const Case cases[] = {
        // The fuzzer's file: dwStart 7565168 with dwScale 1751081823 passed 64 bits.
        {1751081823, 1601333347, 7565168, 8272623684, 6918},
        {0xFFFFFFFF, 1, 1000, 4294967295000000, 0},
        {0xFFFFFFFF, 1, most, most, 2147483},
        {0xFFFFFFFF, 1, least, least, -2147483},
        {1, 0xFFFFFFFF, 1'000'000'000'000, 232830, 4294967295000000000},
        {1, 0xFFFFFFFF, most, 2147483648499, most},
        {1, 0xFFFFFFFF, least, -2147483648500, least},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + "/" + std::to_string(c.rate) + " at "
                     + std::to_string(c.sampleOrTime));
        writeUncompressed(folder.fileStd("timed.avi"), makePattern(8, 8, 24, 2), c.scale, c.rate);
        FilePtr file = openFile(folder.fileStd("timed.avi"));
        StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
        EXPECT_EQ(AVIStreamSampleToTime(stream.get(), c.sampleOrTime), c.time);
        EXPECT_EQ(AVIStreamTimeToSample(stream.get(), c.sampleOrTime), c.sample);
        // Reading from the ends of the range finds nothing and reads nothing.
        long bytes = -1, samples = -1;
        EXPECT_EQ(AVIStreamRead(stream.get(), least, most, nullptr, 0, &bytes, &samples),
                  AVIERR_BADPARAM);
        EXPECT_EQ(AVIStreamRead(stream.get(), 1, most, nullptr, 0, &bytes, &samples), AVIERR_OK);
        EXPECT_EQ(samples, 1);
    }
}

// Inputs that once broke the readers under the fuzzer.
TEST(BadInputRegressions, FuzzerFindingsGiveACode)
{
    const std::filesystem::path folder
        = std::filesystem::path(PICTOREEL_SOURCE_DIR) / "tests/vfw/fuzz/regressions";
    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        TempFolder copy;
        const std::string path = copy.fileStd("finding.avi");
        writeBytes(path, readBytes(entry.path().string()));
        expectACodeAndNoPhantomFrames(readEverything(path), entry.path().filename().string());
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// Many single-byte changes in a compressed file with sound: each gives a code or data, never a
// crash (the sanitizer build checks every read).
TEST(BadInputSweep, DamagedBytesNeverCrash)
{
    TempFolder folder;
    const std::string path = folder.fileStd("made.avi");
    run("ffmpeg -v error -f lavfi -i testsrc=size=32x16:rate=10 -f lavfi -i sine=sample_rate=8000 "
        "-t 0.5 -c:v mpeg4 -g 3 -c:a pcm_u8 '"
        + path + "'");
    const std::vector<std::uint8_t> bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 1000u);
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 150; ++round) {
        std::vector<std::uint8_t> content = bytes;
        for (int change = 0; change < 4; ++change) {
            // Mostly the headers and indexes, where the sizes are.
            const std::size_t at = round % 2 ? next() % 600 : next() % content.size();
            content[at] = std::uint8_t(next() >> 24);
        }
        writeBytes(folder.fileStd("damaged.avi"), content);
        expectACodeAndNoPhantomFrames(readEverything(folder.fileStd("damaged.avi")),
                                      "round " + std::to_string(round));
    }
}

} // namespace
