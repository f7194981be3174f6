/*
 * Checks that frames drawn from JPEG files do not depend on the number of workers, and that JPEGs
 * are decoded at a smaller scale only in the modes that allow it, with results close to full
 * decoding. The fixture writes eight JPEGs, a counting source serves them to a prepared run, and a
 * pipeline over that run hands out packed frames to compare. The hint tests check the size
 * arithmetic alone, without files. A run refers to its picture source by address, so the source
 * has to outlive both the run and the pipeline.
 */
#include "compose/frame_drawing.h"
#include "compose/frame_pipeline.h"
#include "compose/placement.h"
#include "compose/show_pipeline.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "imaging/stretch.h"
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <QFile>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Smooth colour with fine detail, so that decoding at a smaller scale has something to lose.
QImage photo(int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = std::uint8_t(x * 255 / width);
            row[3 * x + 1] = std::uint8_t(y * 255 / height);
            // The product of sine and cosine stays within -1 .. 1, so red stays within 68 .. 188
            // and cannot wrap in its byte. The seed shifts the waves, so that two pictures of the
            // same size would still differ.
            row[3 * x + 2] = std::uint8_t(
                128 + 60 * std::sin((x + seed * 13) * 0.05) * std::cos((y + seed * 7) * 0.03));
        }
    }
    return picture;
}

// JPEG files read as the command line reads them, following the hint, their bytes given to a
// writer that asks; counts the pictures that were decoded smaller than stored, and the files
// given whole.
class JpegFiles : public compose::PictureSource
{
public:
    // Inside the parentheses `paths` means the parameter, which hides the member of the same name.
    explicit JpegFiles(std::vector<QString> paths)
        : paths(std::move(paths))
    { }
    int pictureCount() const override { return int(paths.size()); }
    QImage picture(int index) const override { return pictureToDraw(index, {}).picture; }
    // Reads the first picture of the file under the caller's hint. A size other than the stored
    // one is the sign of a reduced decode. The full size is returned beside the pixels, because a
    // reduced picture no longer tells how large its file's picture was.
    compose::SourcePicture pictureToDraw(int index, const imaging::DecodeHint &hint) const override
    {
        imaging::NamedPicture read
            = imaging::readPictureFile(paths[std::size_t(index)], hint).front();
        if (read.picture.size() != read.fullSize)
            ++reduced;
        return {read.picture, read.fullSize};
    }
    QByteArray jpegFileData(int index) const override
    {
        // The request is counted even when the file cannot be opened and the answer is empty.
        ++filesGiven;
        QFile file(paths[std::size_t(index)]);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Mutable because the source's methods are const, atomic because several workers may ask for
    // pictures at the same time.
    mutable std::atomic<int> reduced {0};
    mutable std::atomic<int> filesGiven {0};

private:
    std::vector<QString> paths;
};

struct Mode
{
    const char *name;
    bool stretch;
    compose::KeepProportions proportions;
};
// The tests below pick entries by position, such as modes[4] for crop, so the order must stay.
const Mode modes[] = {
    {"stretch", true, compose::KeepProportions::No},
    {"topleft", false, compose::KeepProportions::No},
    {"pad", true, compose::KeepProportions::Bars},
    {"pad-blur", true, compose::KeepProportions::BlurredBars},
    {"crop", true, compose::KeepProportions::Crop},
};

class FramePipelineTest : public ::testing::Test
{
protected:
    // Pictures larger and smaller than the 96 x 54 frame, wide and tall.
    FramePipelineTest()
    {
        const QSize sizes[] = {{800, 600}, {64, 40},   {300, 900},   {1600, 400},
                               {96, 54},   {420, 236}, {1000, 1000}, {97, 55}};
        int seed = 0;
        for (const QSize size : sizes) {
            const QString path = folder.file(QStringLiteral("p%1.jpg").arg(seed));
            // The name uses the seed before encodeJpeg's argument steps it on, so p0.jpg holds the
            // photo of seed 0. The file is closed at the end of each turn, which puts its bytes on
            // disk before a test reads them.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(imaging::encodeJpeg(photo(size.width(), size.height(), seed++), 92));
            paths.push_back(path);
        }
    }

    // Prepares a run of every picture at 96 x 54. The counts must have as many entries as the
    // source has pictures, or prepareRun throws.
    compose::CompositionRun runOf(const JpegFiles &pictures, const Mode &mode, int bits) const
    {
        compose::ProprietesAvi settings;
        settings.AviWidth = 96;
        settings.AviHeight = 54;
        settings.StretchToFrame = mode.stretch;
        settings.Proportions = mode.proportions;
        settings.PixelBits = bits;
        return compose::prepareRun(pictures, counts, settings);
    }

    // Collects the bytes of each packed frame once, without repeating it by its count: eight
    // pictures shown twice give 8 entries, not 16. The bytes are copied because the same frame
    // object is filled again on the next call.
    static std::vector<std::vector<std::uint8_t>> framesOf(const compose::CompositionRun &run,
                                                           int workers)
    {
        compose::FramePipeline pipeline(run, workers);
        std::vector<std::vector<std::uint8_t>> frames;
        compose::PackedFrame frame;
        while (pipeline.next(frame))
            frames.push_back(frame.dib.bytes);
        return frames;
    }

    TempFolder folder;
    std::vector<QString> paths;
    // Parentheses are needed here: they make eight counts of 2, where braces would make the two
    // counts 8 and 2.
    std::vector<std::int32_t> counts = std::vector<std::int32_t>(8, 2);
};

// The pixels from the top row down, without the padding QImage may keep at the end of a row, whose
// contents must not count in a comparison.
std::vector<std::uint8_t> rowBytes(const QImage &picture)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < picture.height(); ++y)
        bytes.insert(bytes.end(), picture.constScanLine(y),
                     picture.constScanLine(y) + picture.width() * 3);
    return bytes;
}

} // namespace

TEST_F(FramePipelineTest, ManyWorkersGiveTheBytesOfOneInEveryFitMode)
{
    for (const Mode &mode : modes)
        for (const int bits : {24, 8}) {
            SCOPED_TRACE(std::string(mode.name) + " at " + std::to_string(bits) + " bits");
            const JpegFiles pictures(paths);
            // One run serves both pipelines, so only the number of workers differs between the two
            // results.
            const compose::CompositionRun run = runOf(pictures, mode, bits);
            const auto one = framesOf(run, 1);
            ASSERT_EQ(one.size(), 8u);
            EXPECT_EQ(framesOf(run, 6), one);
        }
}

TEST_F(FramePipelineTest, LargeJpegsAreDecodedSmallerOnlyWhereTheyAreAveragedDown)
{
    struct Row
    {
        Mode mode;
        bool reduces;
    };
    // In pad mode the 800 x 600 picture is drawn at 72 x 54, and an eighth of it, 100 x 75, still
    // covers that. Stretch and top left need the exact pixels and so decode everything whole.
    const Row rows[] = {
        {modes[0], false}, {modes[1], false}, {modes[2], true}, {modes[3], true}, {modes[4], true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode.name);
        const JpegFiles pictures(paths);
        const auto frames = framesOf(runOf(pictures, row.mode, 24), 4);
        ASSERT_EQ(frames.size(), 8u);
        EXPECT_EQ(pictures.reduced.load() > 0, row.reduces);
        // Stretched frames take their JPEGs straight from the files.
        EXPECT_EQ(pictures.filesGiven.load() > 0,
                  row.mode.stretch && row.mode.proportions == compose::KeepProportions::No);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            SCOPED_TRACE(paths[k].toStdString());
            // The same picture decoded whole and drawn as the mode draws it.
            const QImage full = imaging::readPictureFile(paths[k]).front().picture;
            QImage expected(96, 54, QImage::Format_BGR888);
            compose::drawFrame(full, full.size(), expected, row.mode.stretch, row.mode.proportions);
            // Packed rows run bottom-up, padded to four bytes: 96 * 3 needs no padding.
            const std::vector<std::uint8_t> &dib = frames[k];
            // The pixels are the last 96 * 54 * 3 = 15552 bytes; whatever stands before them is
            // taken as the header.
            const std::size_t header = dib.size() - 96 * 54 * 3;
            QImage drawn(96, 54, QImage::Format_BGR888);
            for (int y = 0; y < 54; ++y)
                std::memcpy(drawn.scanLine(53 - y), dib.data() + header + std::size_t(y) * 288,
                            288);
            // Decoding at a smaller scale and then drawing rounds differently from averaging the
            // whole picture, so equal bytes cannot be asked for there. With a peak of 255, 38 dB
            // means a root mean square error of about 3.2.
            if (row.reduces)
                EXPECT_GE(vfwtest::psnr(rowBytes(drawn), rowBytes(expected)), 38.0);
            else
                EXPECT_EQ(rowBytes(drawn), rowBytes(expected));
        }
    }
}

TEST(DecodeHintTest, ScaleIsTheSmallestFractionThatStillCoversTheDrawnSize)
{
    struct Row
    {
        QSize stored, drawn;
        int denominator;
    };
    // Both sides must be covered, and an exact fit counts: an eighth of 4000 x 3000 is 500 x 375.
    // An empty drawn size asks for no reduction.
    const Row rows[] = {
        {{4000, 3000}, {1920, 1440}, 2}, // 2000 x 1500 covers it, 1000 x 750 does not
        {{4000, 3000}, {960, 720}, 4},   {{4000, 3000}, {500, 375}, 8},
        {{4000, 3000}, {100, 75}, 8}, // never below an eighth
        {{4000, 3000}, {2001, 1000}, 1}, // half of 4000 falls one column short
        {{4001, 3001}, {2001, 1501}, 2}, // sizes round up, as libjpeg's do
        {{1920, 1080}, {1920, 1080}, 1}, {{640, 480}, {1920, 1080}, 1}, // smaller than drawn: whole
        {{4000, 3000}, {0, 0}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.stored.width()) + " to "
                     + std::to_string(row.drawn.width()));
        EXPECT_EQ(imaging::jpegScaleDenominator(row.stored, row.drawn), row.denominator);
    }
}

TEST(DecodeHintTest, OnlyAreaScalingModesAtTwentyFourBitsMayDecodeSmaller)
{
    const QSize frame(1920, 1080);
    // An empty drawnSize means that the picture is decoded whole. Turning stretching off does so
    // even with Crop set, and so does a depth of 8 bits.
    EXPECT_FALSE(compose::decodeHintFor(frame, true, compose::KeepProportions::No, 24).drawnSize);
    EXPECT_FALSE(
        compose::decodeHintFor(frame, false, compose::KeepProportions::Crop, 24).drawnSize);
    EXPECT_FALSE(compose::decodeHintFor(frame, true, compose::KeepProportions::Crop, 8).drawnSize);
    const auto crop = compose::decodeHintFor(frame, true, compose::KeepProportions::Crop, 24);
    ASSERT_TRUE(crop.drawnSize);
    // Crop takes the larger of the scales 1920 / 4000 = 0.48 and 1080 / 3000 = 0.36, so the height
    // overshoots the frame. Bars take the smaller one, which gives 1440 x 1080.
    EXPECT_EQ(crop.drawnSize(QSize(4000, 3000)), QSize(1920, 1440));
    const auto pad = compose::decodeHintFor(frame, true, compose::KeepProportions::Bars, 24);
    ASSERT_TRUE(pad.drawnSize);
    EXPECT_EQ(pad.drawnSize(QSize(4000, 3000)), QSize(1440, 1080));
}

// A moving picture may be decoded down to the size at which its most magnified frame still
// has a pixel of it for each of its own; a still one as the slideshow's rule says.
TEST(DecodeHintTest, AShowDecodesSmallerAsItsMostMagnifiedFrameAllows)
{
    struct Row
    {
        const char *name;
        compose::MotionKind motion;
        double strength;
        compose::KeepProportions proportions;
        std::optional<QSize> drawn; // nothing: no hint
        int denominator;
    };
    using compose::MotionKind;
    const Row rows[] = {
        // The first frame alone would allow a quarter; the last, twice as close, half.
        {"zoom-in", MotionKind::ZoomIn, 1.0, compose::KeepProportions::No, QSize(2000, 1500), 2},
        {"zoom-out", MotionKind::ZoomOut, 1.0, compose::KeepProportions::No, QSize(2000, 1500), 2},
        {"pan", MotionKind::PanLeft, 0.25, compose::KeepProportions::No, QSize(1250, 938), 2},
        // Closer in than the picture's own pixels: decoded whole.
        {"rectangles", MotionKind::Rectangles, 0, compose::KeepProportions::No, QSize(8000, 6000),
         1},
        {"still, stretched", MotionKind::None, 0, compose::KeepProportions::No, std::nullopt, 1},
        {"still, cropped", MotionKind::None, 0, compose::KeepProportions::Crop, QSize(1000, 750),
         4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A single null picture is enough, since the stored size of 4000 x 3000 is handed to
        // drawnSize directly.
        const std::vector<QImage> held(1);
        const compose::PicturesInMemory source(held);
        compose::ProprietesAvi settings;
        settings.AviWidth = 1000;
        settings.AviHeight = 750;
        settings.Proportions = row.proportions;
        compose::CompositionRun run
            = compose::prepareRun(source, std::vector<std::int32_t> {10}, settings);
        compose::PictureShow show;
        show.motion.kind = row.motion;
        show.motion.strength = row.strength;
        show.motion.from = QRectF(0, 0, 4000, 3000);
        // Filling a frame 1000 wide from 500 source columns magnifies twice, so the whole picture
        // would be drawn 8000 x 6000.
        show.motion.to = QRectF(100, 50, 500, 375);
        run.Show.assign(1, show);
        const imaging::DecodeHint hint = compose::showDecodeHint(run, 0);
        // Presence is settled first, because an empty drawnSize must not be called.
        ASSERT_EQ(bool(hint.drawnSize), row.drawn.has_value());
        if (!row.drawn)
            continue;
        const QSize drawn = hint.drawnSize(QSize(4000, 3000));
        EXPECT_EQ(drawn, *row.drawn);
        EXPECT_EQ(imaging::jpegScaleDenominator(QSize(4000, 3000), drawn), row.denominator);
    }
}

// A show of large JPEGs decoded smaller where it may gives frames within the bound of full
// decoding; still pictures stretched or at the top left keep their exact pixels.
TEST_F(FramePipelineTest, ShowsDecodeSmallerWithinTheBoundOfFullDecoding)
{
    struct Row
    {
        Mode mode;
        compose::MotionKind motion;
        bool reduces;
    };
    // The first two rows use modes whose still pictures are never reduced: it is the motion that
    // allows it. The last two show the same modes without motion.
    const Row rows[] = {
        {modes[0], compose::MotionKind::ZoomIn, true},
        {modes[1], compose::MotionKind::PanDown, true},
        {modes[4], compose::MotionKind::None, true},
        {modes[0], compose::MotionKind::None, false},
        {modes[1], compose::MotionKind::None, false},
    };
    std::vector<QImage> full;
    for (const QString &path : paths)
        full.push_back(imaging::readPictureFile(path).front().picture);
    const compose::PicturesInMemory wholePictures(full);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.mode.name) + " "
                     + std::string(compose::motionName(row.motion)));
        const JpegFiles pictures(paths);
        // Prepares the run from the files and then swaps in the given source, so both shows share
        // settings, counts and transitions and differ only in how their pictures were decoded.
        const auto showOf = [&](const compose::PictureSource &source) {
            compose::CompositionRun run = runOf(pictures, row.mode, 24);
            run.pictures = &source;
            compose::PictureShow show;
            show.motion.kind = row.motion;
            show.transition = {compose::TransitionKind::Crossfade, 1};
            run.Show.assign(paths.size(), show);
            compose::ShowPipeline pipeline(run);
            std::vector<std::vector<std::uint8_t>> frames;
            compose::PackedFrame frame;
            // A packed frame may stand for several equal ones, so it is repeated by its count to
            // line both shows up frame by frame.
            while (pipeline.next(frame))
                for (int k = 0; k < frame.count; ++k)
                    frames.push_back(frame.dib.bytes);
            return frames;
        };
        const auto reduced = showOf(pictures);
        const auto whole = showOf(wholePictures);
        ASSERT_EQ(reduced.size(), whole.size());
        // Each of the 7 crossfades overlaps two neighbours by one frame: 16 - 7 = 9 frames.
        ASSERT_EQ(reduced.size(), 8u * 2 - 7);
        EXPECT_EQ(pictures.reduced.load() > 0, row.reduces);
        for (std::size_t k = 0; k < whole.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            if (row.reduces)
                EXPECT_GE(vfwtest::psnr(reduced[k], whole[k]), 38.0);
            else
                EXPECT_EQ(reduced[k], whole[k]);
        }
    }
}
