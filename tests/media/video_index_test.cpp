// The frames of MP4 and QuickTime files taken from their sample tables are the frames a scan
// of every packet finds; files whose tables cannot be matched are scanned.

#include "media/mp4_sample_tables.h"
#include "media/video_index.h"

#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// One file to make with ffmpeg, and whether its index is expected to come from the sample tables
// or from a scan.
struct IndexRow
{
    const char *name;
    // The uncut file takes only the extension from this; the cut copy takes the whole name.
    const char *file;
    const char *encoding; // ffmpeg's output options for 60 frames of a 25 fps test card
    double cutFrom; // > 0: the file is a copy from this second on, with an edit list
    bool fromTables;
};

// The rows vary what makes tables and packets hard to match: reordered frames, negative offsets,
// an edit list, uneven frame times and different codecs. The last two must fall back to the scan.
const IndexRow indexRows[] = {
    {"H264BFrames", "v.mp4", "-c:v libx264 -bf 3 -g 12", 0, true},
    {"H264NegativeOffsets", "v.mp4", "-c:v libx264 -bf 3 -g 12 -movflags negative_cts_offsets", 0,
     true},
    {"H264EditListFromHalfASecond", "v.mp4", "-c:v libx264 -bf 3 -g 12", 0.5, true},
    {"H264VariableRate", "v.mp4",
     "-c:v libx264 -bf 2 -g 12 -vf \"setpts='(N+N*N/20)/25/TB'\" -fps_mode passthrough", 0, true},
    {"HevcMov", "v.mov", "-c:v libx265 -x265-params keyint=12:bframes=3:log-level=error", 0, true},
    {"ProResMov", "v.mov", "-c:v prores_ks -profile:v 0", 0, true},
    // Fragments keep their tables outside the moov box: scanned.
    {"H264Fragmented", "v.mp4", "-c:v libx264 -bf 2 -g 12 -movflags frag_keyframe+empty_moov", 0,
     false},
    {"Vp9Mkv", "v.mkv", "-c:v libvpx-vp9 -deadline realtime -g 12", 0, false},
};

std::string makeFile(const TempFolder &folder, const IndexRow &row)
{
    // Everything after the first dot is kept, so v.mp4 becomes made.mp4 and cannot collide with
    // the cut copy.
    const std::string made = folder.fileStd(QString("made.") + QString(row.file).section('.', 1));
    int status = 0;
    vfwtest::run("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=25 -frames:v 60 "
                     + std::string(row.encoding) + " '" + made + "'",
                 &status);
    EXPECT_EQ(status, 0) << row.name;
    if (row.cutFrom <= 0)
        return made;
    const std::string cut = folder.fileStd(row.file);
    // A stream copy cannot begin between key frames, so it starts at an earlier one and leaves the
    // edit list to hide the frames before cutFrom.
    vfwtest::run("ffmpeg -v error -y -ss " + std::to_string(row.cutFrom) + " -i '" + made
                     + "' -c copy '" + cut + "'",
                 &status);
    EXPECT_EQ(status, 0) << row.name;
    return cut;
}

class IndexFromTables : public ::testing::TestWithParam<IndexRow>
{
};

TEST_P(IndexFromTables, GivesTheFramesAndKeysOfAScan)
{
    TempFolder folder;
    const std::string path = makeFile(folder, GetParam());
    const auto indexed = media::indexVideo(path);
    const auto scanned = media::indexVideo(path, media::ContainerIndex::Ignored);
    // Without this check, a file whose tables were turned down would be scanned twice and pass
    // every comparison below.
    EXPECT_EQ(indexed->fromContainerIndex, GetParam().fromTables);
    EXPECT_FALSE(scanned->fromContainerIndex);
    EXPECT_EQ(indexed->framePts, scanned->framePts);
    // Stops the test on a mismatch, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(indexed->keys.size(), scanned->keys.size());
    for (std::size_t i = 0; i < indexed->keys.size(); ++i) {
        EXPECT_EQ(indexed->keys[i].pts, scanned->keys[i].pts) << "key " << i;
        EXPECT_EQ(indexed->keys[i].dts, scanned->keys[i].dts) << "key " << i;
        EXPECT_EQ(indexed->keys[i].position, scanned->keys[i].position) << "key " << i;
    }
    EXPECT_DOUBLE_EQ(indexed->duration, scanned->duration);
    // ffprobe's count of the frames shown.
    EXPECT_EQ(std::to_string(indexed->frameCount()), vfwtest::probe(path, "v:0", "nb_read_frames"));
}

// The row name becomes part of the test name, where GoogleTest does not accept spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, IndexFromTables, ::testing::ValuesIn(indexRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- sample tables of hand-made files ----

std::string bigEndian(std::uint32_t value)
{
    // The braces make a string of exactly four characters, zero bytes included: 258 becomes 0, 0,
    // 1, 2.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The size counts its own four bytes and the four of the type, so a 16-byte body is announced as
// 24. The type must be four characters long.
std::string box(const char *type, const std::string &body)
{
    return bigEndian(std::uint32_t(8 + body.size())) + type + body;
}

std::string fullBox(const char *type, const std::string &body)
{
    return box(type, bigEndian(0) + body); // version 0, no flags
}

std::string tkhd(std::uint32_t trackId)
{
    // The track id follows the version word and two times, at byte 12 of the body; the rest is
    // left zero.
    return fullBox("tkhd", bigEndian(0) + bigEndian(0) + bigEndian(trackId) + std::string(72, 0));
}

// The claimed count is written as given, whatever the list holds, so that a test can make the two
// disagree. The leading zero says that the samples have no common size and are listed one by one.
std::string stsz(const std::vector<std::uint32_t> &sizes, std::uint32_t claimed)
{
    std::string body = bigEndian(0) + bigEndian(claimed);
    for (std::uint32_t size : sizes)
        body += bigEndian(size);
    return fullBox("stsz", body);
}

// Each pair is a run: {2, -256} gives two samples the offset -256. Negative offsets are stored in
// two's complement, and the test expects them back as signed although fullBox() writes version 0.
std::string ctts(const std::vector<std::pair<std::uint32_t, std::int32_t>> &runs)
{
    std::string body = bigEndian(std::uint32_t(runs.size()));
    for (const auto &[count, offset] : runs)
        body += bigEndian(count) + bigEndian(std::uint32_t(offset));
    return fullBox("ctts", body);
}

// The mdat box comes last and takes 24 bytes, so cutting 40 bytes off the end of the file also
// removes the last 16 of moov.
std::string movie(std::uint32_t trackId, const std::string &tables)
{
    return box("ftyp", "isom" + bigEndian(0))
        + box("moov", box("trak", tkhd(trackId) + box("mdia", box("minf", box("stbl", tables)))))
        + box("mdat", std::string(16, 0));
}

struct TablesRow
{
    const char *name;
    std::string file;
    bool read;
};

TEST(Mp4SampleTables, AreReadOnlyWhenTheyHoldTogether)
{
    const std::vector<std::uint32_t> sizes {700, 90, 80, 95};
    // The runs cover 1 + 2 + 1 = 4 samples, the same number as the sizes; the refused rows with
    // offsets break this sum or the claimed count.
    const std::string goodTables = stsz(sizes, 4) + ctts({{1, 512}, {2, -256}, {1, 0}});
    const std::string good = movie(1, goodTables);
    // A refused row must give an empty result, not a partial one. The run of 0xffffffff samples
    // has to be turned down by its count, since expanding it would take gigabytes.
    const TablesRow rows[] = {
        {"good", good, true},
        {"another track", movie(2, goodTables), false},
        {"no moov", box("ftyp", "isom") + box("mdat", std::string(64, 0)), false},
        {"moov cut short", good.substr(0, good.size() - 40), false},
        {"more sizes claimed than held", movie(1, stsz(sizes, 5) + ctts({{4, 0}})), false},
        {"offsets for more samples", movie(1, stsz(sizes, 4) + ctts({{3, 0}, {2, 0}})), false},
        {"offsets for fewer samples", movie(1, stsz(sizes, 4) + ctts({{3, 0}})), false},
        {"a run beyond every bound", movie(1, stsz(sizes, 4) + ctts({{0xffffffffu, 1}})), false},
        {"a moov larger than the file",
         box("ftyp", "isom") + bigEndian(0x7fffffff) + "moov" + std::string(32, 0), false},
        {"a track larger than its moov",
         box("moov", bigEndian(4096) + "trak" + tkhd(1) + goodTables), false},
    };
    TempFolder folder;
    for (const TablesRow &row : rows) {
        const std::string path = folder.fileStd("t.mp4");
        // All rows share one file name, so truncating matters: the tail of a longer earlier file
        // would otherwise remain.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.file;
        // The limit of 100 is far above the four samples, so only the contents decide here.
        const auto tables = media::readMp4SampleTables(path, 1, 100);
        EXPECT_EQ(tables.has_value(), row.read) << row.name;
        // Looks inside only when there is a result, so a wrong refusal is reported above without
        // reading an empty optional.
        if (tables && row.read) {
            EXPECT_EQ(tables->sizes, sizes);
            EXPECT_EQ(tables->compositionOffsets, (std::vector<std::int32_t> {512, -256, -256, 0}));
        }
    }
    // More samples than the caller allows are not read at all.
    const std::string path = folder.fileStd("t.mp4");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    // The same file was accepted with a limit of 100; its four samples are one too many for a
    // limit of 3.
    EXPECT_FALSE(media::readMp4SampleTables(path, 1, 3));
}

} // namespace
