#include "player/dcaviplayer.h"
#include "player_fixtures.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QRgb behind = qRgb(10, 200, 30);
const QRgb white = qRgb(255, 255, 255);

// A window with a green panel under a transparent player at (20, 20).
class TransparentTest : public ::testing::Test
{
protected:
    TransparentTest()
    {
        window.resize(300, 200);
        panel = new QWidget(&window);
        panel->setGeometry(0, 0, 150, 120);
        panel->setAutoFillBackground(true);
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, QColor(behind));
        panel->setPalette(colours);
        player = new TDCAVIPlayer(&window);
        player->move(20, 20);
        QObject::connect(player, &TDCAVIPlayer::frameDrawn, [this](int) { ++drawCount; });
        window.show();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QWidget *panel;
    TDCAVIPlayer *player;
    int drawCount = 0;
};

TEST_F(TransparentTest, WithoutAFileShowsWhatLiesBehind)
{
    const QImage shown = player->RenderImage();
    EXPECT_EQ(shown.pixel(0, 0), behind);
    EXPECT_EQ(shown.pixel(99, 49), behind);
    // Beyond the panel the window's own colour shows.
    player->move(140, 20);
    EXPECT_EQ(player->RenderImage().pixel(0, 0), behind);
    EXPECT_EQ(player->RenderImage().pixel(20, 0), window.palette().color(QPalette::Window).rgb());
}

// The frame's bottom-left pixel is black: every black pixel lets the panel show through.
TEST_F(TransparentTest, KeyColourShowsTheBackgroundThrough)
{
    player->SetFileName(fixtureFile("keyed.avi"));
    ASSERT_EQ(player->size(), QSize(64, 48));
    const QImage shown = player->RenderImage();
    EXPECT_EQ(shown.pixel(0, 47), behind);
    EXPECT_EQ(shown.pixel(5, 5), behind);
    EXPECT_EQ(shown.pixel(15, 20), behind);
    EXPECT_EQ(shown.pixel(16, 12), white);
    EXPECT_EQ(shown.pixel(47, 35), white);
    EXPECT_EQ(shown.pixel(48, 35), behind);
}

TEST_F(TransparentTest, RepaintsWhenWhatLiesBehindChanges)
{
    player->SetFileName(fixtureFile("keyed.avi"));
    QCoreApplication::processEvents();
    drawCount = 0;

    // A widget drawn over the player covers it and is no background.
    auto *cover = new QWidget(&window);
    cover->setAutoFillBackground(true);
    cover->setGeometry(60, 40, 50, 50);
    cover->show();
    QCoreApplication::processEvents();
    drawCount = 0;
    cover->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawCount, 0);

    // A widget off to the side changes nothing under the player.
    auto *aside = new QWidget(&window);
    aside->setAutoFillBackground(true);
    aside->setGeometry(200, 150, 50, 40);
    aside->stackUnder(panel);
    aside->show();
    QCoreApplication::processEvents();
    drawCount = 0;
    aside->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawCount, 0);

    // The panel under the player repaints: the player takes a fresh snapshot.
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, QColor(Qt::blue));
    panel->setPalette(colours);
    ASSERT_TRUE(processEventsUntil([&] { return drawCount > 0; }));
    EXPECT_EQ(player->grab().toImage().pixel(5, 5), qRgb(0, 0, 255));
}

// While the lower of two overlapping players plays, the upper one retakes its snapshot after
// each frame and so shows the moving picture through its key colour.
TEST_F(TransparentTest, PlayersAboveFollowAPlayingPlayer)
{
    player->SetFileName(fixtureFile("mjpeg.avi"));
    auto *upper = new TDCAVIPlayer(&window);
    upper->move(30, 30);
    upper->SetFileName(fixtureFile("keyed.avi"));
    upper->show();
    int upperDraws = 0;
    QObject::connect(upper, &TDCAVIPlayer::frameDrawn, [&](int) { ++upperDraws; });
    QCoreApplication::processEvents();
    upperDraws = 0;
    player->Play(0, 9, 1);
    ASSERT_TRUE(processEventsUntil([&] { return !player->Active(); }));
    EXPECT_GE(upperDraws, 9);
    delete upper;
}

} // namespace
