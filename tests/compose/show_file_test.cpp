/*
 * Checks that a show survives being written to JSON and read back, and that absent keys are not
 * filled with defaults. The first test fills a ShowFile, writes it, looks at the raw text for
 * relative paths, then compares the show read back with the original. The second reads a small
 * handwritten file. Each test works in a temporary folder of its own, which also serves as the
 * base for relative paths.
 */
#include "compose/show_file.h"

#include "tests/support/temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

// Every key written and read back gives the same show, with paths relative to the file.
TEST(ShowFile, WrittenAndReadAgainGivesTheSameShow)
{
    TempFolder folder;
    compose::ShowFile show;
    show.fps = 25;
    show.size = QSize(1920, 1080);
    show.fit = QStringLiteral("crop");
    show.bits = 24;
    show.codec = QStringLiteral("h264");
    show.quality = 75;
    show.keyframes = 50;
    show.crf = 23;
    show.preset = QStringLiteral("veryfast");
    show.container = QStringLiteral("mkv");
    show.sound = QStringList {folder.file(QStringLiteral("music/a.mp3")),
                              folder.file(QStringLiteral("b.flac"))};
    show.motion = compose::PictureMotion {};
    show.motion->kind = compose::MotionKind::Auto;
    show.motion->strength = 0.35;
    // The lengths are given in two ways: 0.5 in the second member here, 12 in the third member for
    // the first picture. Each leaves the other unset, so both forms make the round trip.
    show.transition = compose::FileTransition {compose::TransitionKind::FadeBlack, 0.5, {}};
    show.deflicker = 0.6;
    show.sort = QStringLiteral("taken");
    compose::FilePicture first;
    first.path = folder.file(QStringLiteral("a b.jpg"));
    // One picture is timed in seconds and the other in frames, so both keys are written and each
    // picture must come back with just its own.
    first.seconds = 2.5;
    first.motion
        = compose::PictureMotion {compose::MotionKind::Rectangles, 0.2, QRectF(0.5, 1.25, 300, 200),
                                  QRectF(-10, 20, 150.75, 100), compose::Easing::EaseInOut};
    first.transition = compose::FileTransition {compose::TransitionKind::SlideUp, {}, 12};
    compose::FilePicture second;
    second.path = folder.file(QStringLiteral("sub/b.png"));
    second.frames = 40;
    // The accented letter, the quotes and the alpha of 0x40 would be lost or changed by wrong
    // encoding, escaping or colour output.
    second.caption
        = compose::PictureCaption {QStringLiteral("Été \"92\""),   36.5,
                                   QColor(0x80, 0x10, 0x20, 0x40), QStringLiteral("DejaVu Serif"),
                                   compose::CaptionPlace::Point,   QPointF(0.25, 0.75)};
    first.caption = compose::PictureCaption {};
    first.caption->text = QStringLiteral("top");
    first.caption->place = compose::CaptionPlace::TopRight;
    show.pictures = {first, second};

    const QString name = folder.file(QStringLiteral("show.json"));
    compose::writeShowFile(name, show);
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("\"file\": \"sub/b.png\""));
    EXPECT_TRUE(text.contains("\"music/a.mp3\""));

    const compose::ShowFile read = compose::readShowFile(name);
    // Reading fills file with the path as it stands in the JSON, while path is again the full one.
    // The original never set file, so it is set here before the two are compared.
    show.pictures[0].file = QStringLiteral("a b.jpg");
    show.pictures[1].file = QStringLiteral("sub/b.png");
    EXPECT_EQ(read, show);
    EXPECT_TRUE(read.notes.isEmpty());
}

TEST(ShowFile, KeysLeftOutStayUnset)
{
    TempFolder folder;
    const QString name = folder.file(QStringLiteral("show.json"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The motion is a bare name here, and the picture has neither a length nor a caption.
    file.write(R"({"pictures": [{"file": "/elsewhere/x.jpg", "motion": "pan-up"}]})");
    file.close();
    const compose::ShowFile read = compose::readShowFile(name);
    EXPECT_FALSE(read.fps || read.size || read.codec || read.motion || read.transition
                 || read.deflicker || read.sort);
    ASSERT_EQ(read.pictures.size(), 1u);
    EXPECT_EQ(read.pictures[0].path, QStringLiteral("/elsewhere/x.jpg"));
    EXPECT_EQ(read.pictures[0].motion->kind, compose::MotionKind::PanUp);
    EXPECT_FALSE(read.pictures[0].frames || read.pictures[0].seconds);
    // A path outside the folder is kept as it is and reported in a note, not refused.
    ASSERT_EQ(read.notes.size(), 1);
    EXPECT_TRUE(read.notes[0].contains("outside the show file's folder"));
}
