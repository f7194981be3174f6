/*
 * Checks that effect previews rendered in the background give the same picture, and where compared
 * the same generator seed, as a plain render on the test's own thread. The dialog tests move
 * sliders and press buttons, then wait for a label, finish the render or let the dialog close
 * before comparing. The renderer tests skip the window and go through request, waitUntilIdle and
 * takeFinished. Noise depends on the process-wide generator, so its seed must be noted after the
 * drag and before the last slider change.
 */
#include "fx/effect_render.h"
#include "fx/effect_table.h"
#include "fx/effects_dialog.h"
#include "fx/effects_dialog_renderer.h"
#include "fx/fx_changed.h"
#include "fx/fx_dialog.h"
#include "imaging/random.h"
#include "tests/fx/dialog_driver.h"
#include "tests/fx/pictures.h"
#include "tests/support/dialog_answers.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

// Renders run off the window's thread: however fast the controls move, what the dialog
// ends up showing and handing back is what a render inside the change event would give.
namespace {

using fxtest::child;

struct Rendered
{
    QImage picture;
    std::uint32_t seedAfter;
};

Rendered synchronousRender(const QImage &incoming, const char *effect, int s, int e,
                           std::uint32_t seed)
{
    fx::EffectRender render(incoming);
    // A generator of its own: drawing from the process-wide one would move the seed that the
    // caller compares afterwards.
    imaging::RandomGenerator random;
    random.setSeed(seed);
    QImage picture = render.render(fx::findEffect(effect), s, e, random);
    return {picture, random.seed()};
}

struct Drag
{
    const char *effect;
    int from;
    int to;
    int extra;
};

// Moves the slider one step at a time, letting the window handle its events only now and
// then, so renders are superseded both while waiting and while running.
void drag(QWidget *dialog, const Drag &move)
{
    auto *slider = child<QSlider>(dialog, "TrackBar1");
    const int step = move.to > move.from ? 1 : -1;
    // Stops one step short of `to`: 55 to 97 sets 55 .. 96, and 200 to 20 counts down to 21. The
    // caller makes the last move itself, after noting the seed.
    for (int s = move.from; s != move.to; s += step) {
        slider->setValue(s);
        // From 55 to 97 events are handled at 56, 63, 70, 77, 84 and 91; from 1 to 12 only at 7.
        // The other changes pile up unhandled.
        if (s % 7 == 0)
            QCoreApplication::processEvents();
    }
    child<QScrollBar>(dialog, "extrabar")->setValue(move.extra);
}

class FastControls : public testing::TestWithParam<Drag>
{
};

TEST_P(FastControls, EndWithTheSynchronousRenderOfTheFinalPositions)
{
    const Drag move = GetParam();
    const QImage incoming = fxtest::patterned(400, 300, 3);
    fxtest::FakePictureList pictureList;
    fx::TOKBottomDlg2 dialog(incoming, pictureList);
    dialog.show();
    child<QListWidget>(&dialog, "ListBox2")->setCurrentRow(fx::findEffect(move.effect));
    drag(&dialog, move);

    // The final request draws its noise from the generator as it stands now.
    const std::uint32_t seed = imaging::processRandom().seed();
    // A slider signals only a changed value, so this works because the drag never reached `to`.
    child<QSlider>(&dialog, "TrackBar1")->setValue(move.to);
    auto *label = child<QLabel>(&dialog, "Label4");
    // No step of the drag had this value, so the label can't match on account of an earlier
    // position. The wait runs the event loop, which lets the worker's result reach the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == QString::number(move.to); }, 30000));

    const Rendered expected = synchronousRender(incoming, move.effect, move.to, move.extra, seed);
    EXPECT_EQ(dialog.previewPicture(), expected.picture);
    EXPECT_EQ(child<QLabel>(&dialog, "Label5")->text(), QString::number(move.extra));
    // Equal seeds mean that no superseded render added draws of its own after the seed was noted.
    EXPECT_EQ(imaging::processRandom().seed(), expected.seedAfter);
}

INSTANTIATE_TEST_SUITE_P(Effects, FastControls,
                         testing::Values(Drag {"fisheye", 55, 97, 1}, Drag {"wings", 1, 60, 40},
                                         Drag {"gaussian blur", 1, 12, 3},
                                         Drag {"color noise", 1, 150, 5},
                                         Drag {"mono noise", 200, 20, 5}));

TEST(FastControlsThenOk, HandBackTheSynchronousRenderWithoutWaiting)
{
    fxtest::FakePictureList pictureList;
    QImage picture = fxtest::patterned(400, 300, 4);
    // QImage shares its pixels until one side is written, so this keeps the original when the
    // dialog's result replaces `picture`.
    const QImage incoming = picture;
    std::uint32_t seed = 0;
    // Cleared first, since a true left by an earlier test would satisfy the check below.
    fx::FxChanged = false;
    DialogAnswers answers;
    answers.expect<fx::TOKBottomDlg2>([&seed](fx::TOKBottomDlg2 *dialog) {
        child<QListWidget>(dialog, "ListBox2")->setCurrentRow(fx::findEffect("mono noise"));
        drag(dialog, {"mono noise", 1, 120, 9});
        seed = imaging::processRandom().seed();
        child<QSlider>(dialog, "TrackBar1")->setValue(121);
        // OK follows the change to 121 with no event handling in between, so the dialog itself has
        // to see that render through before handing back the picture.
        QTest::mouseClick(child<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    fx::RunFXDialog(picture, pictureList);
    EXPECT_TRUE(fx::FxChanged);
    EXPECT_EQ(picture, synchronousRender(incoming, "mono noise", 121, 9, seed).picture);
    fx::FxChanged = false;
}

TEST(FastControlsThenOk, ANewSelectionDropsTheRenderOfTheOldOne)
{
    const QImage incoming = fxtest::patterned(400, 300, 6);
    fxtest::FakePictureList pictureList;
    fx::TOKBottomDlg2 dialog(incoming, pictureList);
    dialog.show();
    auto *list = child<QListWidget>(&dialog, "ListBox2");
    list->setCurrentRow(fx::findEffect("fisheye"));
    child<QSlider>(&dialog, "TrackBar1")->setValue(90);
    list->setCurrentRow(fx::findEffect("brightness"));
    // The slider moved from 90 to 1: the last render is brightness at 1.
    dialog.finishRender();
    EXPECT_EQ(dialog.previewPicture(), synchronousRender(incoming, "brightness", 1, 1, 0).picture);
}

TEST(ClosingTheDialog, WhileARenderRunsNeitherWaitsLongNorCrashes)
{
    fxtest::FakePictureList pictureList;
    QImage picture = fxtest::patterned(2000, 1500, 8);
    const QImage incoming = picture;
    fx::FxChanged = false;
    DialogAnswers answers;
    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) {
        child<QListWidget>(dialog, "ListBox2")->setCurrentRow(fx::findEffect("fisheye"));
        child<QSlider>(dialog, "TrackBar1")->setValue(99);
        QTest::mouseClick(child<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton);
    });
    fx::RunFXDialog(picture, pictureList);
    EXPECT_FALSE(fx::FxChanged);
}

TEST(PreviewRenderer, ReportsAWorkerErrorAndKeepsWorking)
{
    fx::PreviewRenderer renderer(fxtest::patterned(30, 20));
    // kEffectCount is one past the last effect number, which makes the render fail. The expected
    // message contains that count, so adding an effect changes the text.
    renderer.request({fx::kEffectCount, 1, 1, 0, 0, 0});
    renderer.waitUntilIdle();
    std::optional<fx::PreviewRenderer::Outcome> failed = renderer.takeFinished();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->picture.isNull());
    EXPECT_EQ(failed->error, "There is no effect number 53");

    renderer.request({fx::findEffect("contrast"), 50, 1, 0, 0, 0});
    renderer.waitUntilIdle();
    std::optional<fx::PreviewRenderer::Outcome> done = renderer.takeFinished();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->picture,
              synchronousRender(fxtest::patterned(30, 20), "contrast", 50, 1, 0).picture);
    // An outcome is handed out once; taking it leaves nothing behind.
    EXPECT_FALSE(renderer.takeFinished());
}

TEST(PreviewRenderer, ANewerRequestSupersedesTheRunningOne)
{
    const QImage incoming = fxtest::patterned(1200, 900, 2);
    fx::PreviewRenderer renderer(incoming);
    renderer.request({fx::findEffect("fisheye"), 100, 1, 0, 0, 0});
    renderer.request({fx::findEffect("solarize"), 77, 1, 0, 0, 0});
    renderer.waitUntilIdle();
    std::optional<fx::PreviewRenderer::Outcome> outcome = renderer.takeFinished();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->request.s, 77);
    EXPECT_EQ(outcome->picture, synchronousRender(incoming, "solarize", 77, 1, 0).picture);

    renderer.request({fx::findEffect("fisheye"), 100, 1, 0, 0, 0});
    // Even after the worker falls idle, an abandoned request must yield no outcome.
    renderer.abandon();
    renderer.waitUntilIdle();
    EXPECT_FALSE(renderer.takeFinished());
}

TEST(PreviewRenderer, GoesAwayWhileARenderRuns)
{
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block destroys the renderer before the clock is read, so the measured time
        // includes its destructor.
        fx::PreviewRenderer renderer(fxtest::patterned(3000, 2000, 1));
        renderer.request({fx::findEffect("fisheye"), 100, 1, 0, 0, 0});
        QTest::qWait(20);
    }
    // Called off between bands of rows rather than run to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
