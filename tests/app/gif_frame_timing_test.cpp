#include "dialogs/frm_prop.h"
#include "tests/app/window_driver.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class GifFrameTiming : public MainWindowTest
{
};

TEST_F(GifFrameTiming, TurningTheBoxOnTimesTheFramesAlreadyInTheList)
{
    writePicture(QStringLiteral("red.bmp"), {8, 6}, Qt::red);
    writeAnimation(QStringLiteral("anim.gif"), {8, 6}, {Qt::red, Qt::green, Qt::blue, Qt::white});
    addThroughDialog({QStringLiteral("red.bmp"), QStringLiteral("anim.gif")});
    setCount(0, QStringLiteral("5"));
    ASSERT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {5, 1, 1, 1, 1}));

    editProperties([](TFrm_Prop *dialog) {
        dialog->FPs->setText(QStringLiteral("25"));
        dialog->GifTiming->click();
    });
    // After red's 5 frames, four of 0.1 s at 25 fps end at 7.5, 10, 12.5, 15: 8, 10, 12, 15.
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {5, 3, 2, 2, 3}));

    // Closing the dialog again with nothing changed keeps a count set by hand.
    setCount(2, QStringLiteral("7"));
    editProperties([](TFrm_Prop *) {});
    EXPECT_EQ(form.pictureList.count(2), 7);

    // Another rate times them again: at 30 fps (scale 33) 165 ms, then 0.1 s a frame.
    editProperties([](TFrm_Prop *dialog) { dialog->FPs->setText(QStringLiteral("30")); });
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {5, 3, 3, 3, 3}));
}

TEST_F(GifFrameTiming, FramesAddedWhileOnEndOnTheirRunningTotal)
{
    form.proprietes_AVI.GifOwnTiming = true;
    form.proprietes_AVI.FramesPerSecond = 25;
    writeAnimation(QStringLiteral("anim.gif"), {8, 6}, {Qt::red, Qt::green, Qt::blue, Qt::white});
    writeAnimation(QStringLiteral("again.gif"), {8, 6}, {Qt::red, Qt::green, Qt::blue, Qt::white});
    addThroughDialog({QStringLiteral("anim.gif"), QStringLiteral("again.gif")});
    // Eight frames of 0.1 s: 20 frames in all, not 8 x 2.
    EXPECT_EQ(form.pictureList.RepetitionCounts(),
              (std::vector<std::int32_t> {2, 3, 3, 2, 2, 3, 3, 2}));
}

// The frames of one GIF standing together are one group for the sound's sharing.
TEST_F(GifFrameTiming, FramesOfOneGifStandingTogetherFormAGroup)
{
    writePicture(QStringLiteral("red.bmp"), {8, 6}, Qt::red);
    writeAnimation(QStringLiteral("anim.gif"), {8, 6}, {Qt::red, Qt::green, Qt::blue});
    writeAnimation(QStringLiteral("again.gif"), {8, 6}, {Qt::red, Qt::green});
    addThroughDialog(
        {QStringLiteral("red.bmp"), QStringLiteral("anim.gif"), QStringLiteral("again.gif")});
    EXPECT_EQ(form.pictureList.animationGroups(), (std::vector<int> {-1, 1, 1, 1, 4, 4}));
    // A frame moved away from its GIF leaves it in two groups.
    form.pictureList.moveRows(2, 2, 6);
    EXPECT_EQ(form.pictureList.animationGroups(), (std::vector<int> {-1, 1, 1, 3, 3, 5}));
}

// Pictures of a show file timed in seconds end on the frame nearest to their running total, as
// the command line makes them: 1.5 s at 25 fps ends at 37.5 (38), then at 75.
TEST_F(GifFrameTiming, ShowFileSecondsEndOnTheirRunningTotal)
{
    writePicture(QStringLiteral("red.bmp"), {8, 6}, Qt::red);
    writePicture(QStringLiteral("blue.bmp"), {8, 6}, Qt::blue);
    QFile show(folder.file(QStringLiteral("show.json")));
    ASSERT_TRUE(show.open(QIODevice::WriteOnly));
    show.write(R"({"fps": 25, "pictures": [{"file": "red.bmp", "seconds": 1.5},
                  {"file": "blue.bmp", "seconds": 1.5}, {"file": "red.bmp", "frames": 4}]})");
    show.close();
    form.openShow(show.fileName());
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {38, 37, 4}));
}

} // namespace
