#include "dialogs/frm_prop.h"
#include "tests/app/window_driver.h"

#include <QCheckBox>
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

} // namespace
