/*
 * Checks captions in finished videos: pictures go through BuildFrameList into a file, and the
 * frames decoded from it are examined. The pictures have no red and the captions are pure red, so
 * the red channel isolates the caption from whatever moves or fades beneath it. The tests cover
 * the position, its steadiness during a zoom, the blend in a crossfade, and the note about a
 * missing font, which needs no video.
 */
#include "compose/show_pipeline.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"

#include <QFontDatabase>
#include <cmath>

namespace {

// The frame is half the size of the 192x108 test picture and has the same 16:9 shape.
constexpr int width = 96, height = 54;

// No red anywhere, so a red caption's red is its own coverage whatever lies under it.
QImage redlessPicture()
{
    QImage picture(192, 108, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(0, x % 200, (x * y) % 256));
    return picture;
}

// The point matters to the Point row alone; the other callers leave it at (0, 0).
compose::PictureCaption redCaption(compose::CaptionPlace place, QPointF point = {})
{
    compose::PictureCaption caption;
    caption.text = QStringLiteral("II");
    caption.size = 14;
    caption.colour = QColor(255, 0, 0);
    caption.place = place;
    caption.point = point;
    return caption;
}

// The smallest rectangle holding the frame's clearly red pixels.
QRect redBox(const QImage &frame)
{
    // A null QRect united with another gives the other, so the box starts at the first red pixel
    // found. With no red pixel it stays null, which callers must check before using its position.
    QRect box;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qRed(frame.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Loops over the size of a, so b must be at least as large.
int largestRedDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))));
    return largest;
}

} // namespace

class ShowCaption : public ComposeFixture
{
protected:
    // Writes the pictures with one count and one show for each, then returns the frames decoded
    // from the file at outputName(). The shows go in beside the settings, so a test can give each
    // picture its own motion, caption and transition.
    std::vector<QImage> compose(const std::vector<QImage> &pictures,
                                const std::vector<std::int32_t> &counts,
                                const std::vector<std::optional<compose::PictureShow>> &shows)
    {
        compose::ProprietesAvi settings = settingsFor(width, height);
        compose::BuildFrameList(compose::PicturesInMemory(pictures), counts, settings, host, shows);
        return decodeFrames(outputName(), width, height);
    }
};

// Drawn where its position says, and in the same pixels on every frame of a zooming picture.
TEST_F(ShowCaption, StaysWhereItsPositionSaysWhileThePictureZooms)
{
    using compose::CaptionPlace;
    // The areas are loose because glyph sizes vary with the font, yet tight enough to tell the
    // places apart. Bottom, for instance, allows x from 30 to 66 in the lower half, y from 27 to
    // 54, and the corner areas keep 2 pixels clear of the frame's edges.
    const struct
    {
        const char *name;
        compose::PictureCaption caption;
        QRect area; // where all of the caption must lie
    } rows[] = {
        {"bottom", redCaption(CaptionPlace::Bottom), {30, 27, 36, 27}},
        {"top", redCaption(CaptionPlace::Top), {30, 0, 36, 27}},
        {"centre", redCaption(CaptionPlace::Centre), {30, 13, 36, 28}},
        {"top-left", redCaption(CaptionPlace::TopLeft), {2, 2, 28, 25}},
        {"bottom-right", redCaption(CaptionPlace::BottomRight), {66, 27, 28, 25}},
        {"point", redCaption(CaptionPlace::Point, {0.25, 0.7}), {14, 28, 20, 20}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        compose::PictureShow show;
        show.motion.kind = compose::MotionKind::ZoomIn;
        show.motion.strength = 0.5;
        show.caption = row.caption;
        const std::vector<QImage> frames = compose({redlessPicture()}, {5}, {show});
        ASSERT_EQ(frames.size(), 5u);
        const QRect box = redBox(frames[0]);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(row.area.contains(box))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        // The point is a fraction of the frame: 0.25 * 96 = 24 and 0.7 * 54 = 37.8. The caption is
        // centred on it, within 4 pixels across and down together.
        if (row.caption.place == CaptionPlace::Point) {
            EXPECT_LE((QPointF(box.center()) - QPointF(24, 37.8)).manhattanLength(), 4);
        }
        // The picture under it moves; the caption does not.
        EXPECT_GT(largestDifference(asBgr(frames[0]), asBgr(frames[4])), 20);
        // One level is allowed for rounding; a caption zoomed with the picture would differ far
        // more along its edges.
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_LE(largestRedDifference(frames[0], frames[i]), 1) << "frame " << i;
    }
}

// A crossfade blends the caption with its picture: from a captioned picture to one without,
// its red falls by the next picture's weight a = 1/3, 2/3.
TEST_F(ShowCaption, FadesWithItsPictureInATransition)
{
    compose::PictureShow captioned;
    captioned.caption = redCaption(compose::CaptionPlace::Centre);
    captioned.transition = {compose::TransitionKind::Crossfade, 2};
    // 4 + 4 frames less the 2 shared ones make 6: frames 0 and 1 show the first picture alone, 2
    // and 3 are blends, 4 and 5 show the second alone. The mirrored picture has no red either, so
    // it adds nothing to the red of a blend.
    const std::vector<QImage> frames
        = compose({redlessPicture(), redlessPicture().mirrored(true, false)}, {4, 4},
                  {captioned, compose::PictureShow {}});
    ASSERT_EQ(frames.size(), 6u);
    int checked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Frame 0 has the caption at full strength and serves as the reference. A red of 255
            // there must become 170 in frame 2, 85 in frame 3 and 0 in frame 4.
            const int red = qRed(frames[0].pixel(x, y));
            if (red < 60)
                continue;
            ++checked;
            EXPECT_NEAR(qRed(frames[2].pixel(x, y)), red * 2 / 3.0, 1.5) << x << ", " << y;
            EXPECT_NEAR(qRed(frames[3].pixel(x, y)), red / 3.0, 1.5) << x << ", " << y;
            EXPECT_EQ(qRed(frames[4].pixel(x, y)), 0) << x << ", " << y;
        }
    // Guards against passing with no caption drawn, when the loop would skip every pixel.
    EXPECT_GT(checked, 4);
}

TEST(CaptionFont, OnlyAFontThatIsNotInstalledIsSaid)
{
    compose::PictureCaption caption = redCaption(compose::CaptionPlace::Bottom);
    caption.font = QStringLiteral("No Such Font Family");
    const std::optional<QString> note = compose::captionFontNote(caption);
    ASSERT_TRUE(note);
    // Only the start is compared, since the font used instead depends on the machine.
    EXPECT_TRUE(note->startsWith("caption font \"No Such Font Family\" is not installed; drawn in"))
        << note->toStdString();
    // front() on an empty list is undefined, so a system without fonts has to stop the test here.
    ASSERT_FALSE(QFontDatabase::families().isEmpty());
    caption.font = QFontDatabase::families().front();
    EXPECT_FALSE(compose::captionFontNote(caption));
}
