/*
 * Tests the effects dialog from the outside: they select effects, move sliders, click and type,
 * then compare the preview with the same effect routine run directly on a copy of the input. The
 * fixture tests work on a dialog that is already shown and wait for its pending render before they
 * read labels or pixels. The RunFXDialog tests go through the function that opens the dialog, so
 * their steps are handed to DialogAnswers beforehand and the outcome is read after it returns.
 * Both groups share the global fx::FxChanged, which has to be set to a known value before a test
 * relies on it.
 */
#include "fx/effect_table.h"
#include "fx/effects/blur.h"
#include "fx/effects/filters.h"
#include "fx/effects/mosaic.h"
#include "fx/effects/seamless.h"
#include "fx/effects/tone.h"
#include "fx/effects_dialog.h"
#include "fx/fx_changed.h"
#include "fx/fx_dialog.h"
#include "fx/preview_image.h"
#include "tests/fx/dialog_driver.h"
#include "tests/fx/pictures.h"
#include "tests/support/dialog_answers.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using fxtest::child;

namespace {

class EffectsDialog : public testing::Test
{
protected:
    // The initialisers follow the declaration order of the members: incoming must be complete
    // before the dialog receives it, and pictureList must exist by then too.
    EffectsDialog()
        : incoming(fxtest::patterned(40, 30))
        , dialog(incoming, pictureList)
    {
        // The flag is global and keeps what an earlier test left in it.
        fx::FxChanged = false;
        dialog.show();
    }

    QSlider *slider() { return child<QSlider>(&dialog, "TrackBar1"); }
    QScrollBar *bar(const char *name) { return child<QScrollBar>(&dialog, name); }
    // The labels and the preview change when a render is shown: wait for the newest one.
    QString label(const char *name)
    {
        dialog.finishRender();
        return child<QLabel>(&dialog, name)->text();
    }
    QImage shown()
    {
        dialog.finishRender();
        return dialog.previewPicture();
    }
    QListWidget *list() { return child<QListWidget>(&dialog, "ListBox2"); }
    fx::PreviewImage *image() { return child<fx::PreviewImage>(&dialog, "Image1"); }
    // For a text that is not in the table findEffect gives a negative index, which names no row,
    // so a misspelt effect leaves the list without a selection instead of failing here.
    void select(const char *text) { list()->setCurrentRow(fx::findEffect(text)); }

    // Gives the expected preview by running the routine without the dialog. The routine writes
    // through the view into the picture, so it gets a deep copy and incoming stays usable as the
    // reference. It fits routines that take a single amount; others need their expectation built
    // in the test.
    QImage rendered(void (*routine)(const imaging::RowView &, int), int amount)
    {
        QImage picture = incoming.copy();
        routine(fxtest::view(picture), amount);
        return picture;
    }

    void turnTextOn() { QTest::mouseClick(child<QCheckBox>(&dialog, "letexte"), Qt::LeftButton); }
    void clickImage(QPoint at) { QTest::mouseClick(image(), Qt::LeftButton, {}, at); }

    // Any message box or font dialog that a test does not expect fails it.
    DialogAnswers answers;
    const QImage incoming;
    fxtest::FakePictureList pictureList;
    fx::TOKBottomDlg2 dialog;
};

TEST_F(EffectsDialog, OpensWithTheControlsInTheirInitialStates)
{
    EXPECT_EQ(dialog.windowTitle(), "FX");
    EXPECT_EQ(dialog.size(), QSize(584, 482));
    EXPECT_EQ(slider()->minimum(), 0);
    EXPECT_EQ(slider()->maximum(), 100);
    EXPECT_EQ(slider()->value(), 1);
    EXPECT_EQ(slider()->pageStep(), 2);
    EXPECT_EQ(slider()->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(bar("extrabar")->minimum(), 1);
    EXPECT_EQ(bar("extrabar")->maximum(), 300);
    for (const char *name : {"extrabar", "cxbar", "cybar"}) {
        EXPECT_EQ(bar(name)->value(), 1) << name;
        EXPECT_EQ(bar(name)->pageStep(), 1) << name;
    }
    // The value labels still read 0 although their controls stand at 1, because no control has
    // moved yet.
    for (const char *name : {"Label4", "Label5", "Label6", "Label7"})
        EXPECT_EQ(label(name), "0") << name;
    EXPECT_EQ(label("Label8"), "FX");
    EXPECT_EQ(label("Label1"), "turb");
    EXPECT_EQ(label("Label2"), "rot cx");
    EXPECT_EQ(label("Label3"), "rot cy");
    EXPECT_EQ(label("Label9"), " X   ");

    // A shorter list has to stop the test here, since item(i) returns null past the end and the
    // loop dereferences it.
    ASSERT_EQ(list()->count(), fx::kEffectCount);
    for (int i = 0; i < fx::kEffectCount; ++i)
        EXPECT_EQ(list()->item(i)->text(), fx::effectTable[i].text);
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_EQ(list()->geometry(), QRect(343, 31, 242, 386));
    EXPECT_EQ(slider()->geometry(), QRect(0, 288, 343, 36));
    EXPECT_EQ(child<QWidget>(&dialog, "EditY")->geometry(), QRect(495, 2, 52, 22));

    EXPECT_FALSE(child<QToolButton>(&dialog, "Btn_undo")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&dialog, "Btn_font")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "letexte")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&dialog, "boite_texte")->text(),
              "Add Text Here.... and click the image");
    EXPECT_TRUE(child<QPushButton>(&dialog, "OKBtn")->isDefault());
    EXPECT_EQ(image()->size(), incoming.size());
    EXPECT_EQ(shown(), incoming);
}

TEST_F(EffectsDialog, WithNothingSelectedControlsOnlyUpdateTheLabels)
{
    slider()->setValue(40);
    bar("extrabar")->setValue(7);
    bar("cybar")->setValue(9);
    EXPECT_EQ(label("Label4"), "40");
    EXPECT_EQ(label("Label5"), "7");
    // cxbar was not touched, yet its label has gone from 0 to the bar's value of 1: moving another
    // control refreshes it as well.
    EXPECT_EQ(label("Label6"), "1");
    EXPECT_EQ(label("Label7"), "9");
    EXPECT_EQ(shown(), incoming);
}

TEST_F(EffectsDialog, SelectionWithoutAPositionChangeShowsTheBasePicture)
{
    // The slider already stands at 1 and contrast starts there, so the selection causes no value
    // change and hence no render.
    select("contrast");
    EXPECT_EQ(slider()->minimum(), 1);
    EXPECT_EQ(slider()->maximum(), 100);
    EXPECT_EQ(shown(), incoming);

    slider()->setValue(60);
    EXPECT_EQ(shown(), rendered(fx::contrast, 60));
    EXPECT_EQ(label("Label4"), "60");

    // Back to the start position first. From 60 the next selection would move the slider, and that
    // would render saturation instead of showing the base picture.
    slider()->setValue(1);
    select("saturation");
    EXPECT_EQ(slider()->maximum(), 255);
    EXPECT_EQ(bar("extrabar")->minimum(), 0);
    EXPECT_EQ(shown(), incoming);
}

TEST_F(EffectsDialog, SelectionThatMovesTheSliderRendersAtTheStartPosition)
{
    // seamless starts at 5, so the slider moves from 1 to 5 and that change triggers the render.
    select("seamless");
    EXPECT_EQ(slider()->value(), 5);
    EXPECT_EQ(shown(), rendered(fx::seamless, 5));

    select("split blur");
    EXPECT_EQ(slider()->minimum(), 1);
    EXPECT_EQ(slider()->maximum(), 30);
    EXPECT_EQ(slider()->value(), 1);
    // Position 1 does render here, unlike after selecting contrast above: the slider came from 5,
    // so its value changed.
    EXPECT_EQ(shown(), rendered(fx::splitBlur, 1));
    EXPECT_EQ(label("Label4"), "1");
}

TEST_F(EffectsDialog, ClickingTheSelectedEntryAgainSelectsItAnew)
{
    select("brightness");
    slider()->setValue(70);
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. A real click is needed because setting the current row to the row it
    // already has reports no change.
    const QRect item = list()->visualItemRect(list()->item(fx::findEffect("brightness")));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(slider()->value(), 1);
    EXPECT_EQ(shown(), rendered(fx::brightness, 1));
}

TEST_F(EffectsDialog, PlasmaMovesTheExtraBarToTen)
{
    select("plasma");
    // The new minimum of 10 pushes the bar up from 1. Going back to a minimum of 0 leaves it at
    // 10, as selecting contrast does not reset this bar.
    EXPECT_EQ(bar("extrabar")->minimum(), 10);
    EXPECT_EQ(bar("extrabar")->value(), 10);
    select("contrast");
    EXPECT_EQ(bar("extrabar")->minimum(), 0);
    EXPECT_EQ(bar("extrabar")->value(), 10);
}

TEST_F(EffectsDialog, ExtraBarsReRenderAndUpdateTheirOwnLabels)
{
    select("filter red");
    bar("extrabar")->setValue(50);
    QImage expected = incoming.copy();
    // channelFilter takes more than one amount, so rendered() cannot build this picture.
    fx::channelFilter(fxtest::view(expected), fx::Channel::Red, fx::OtherChannels::Clear, 50, 128);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(label("Label5"), "50");
    // filter red does not use this bar: the label follows it while the picture stays the same.
    bar("cxbar")->setValue(33);
    EXPECT_EQ(label("Label6"), "33");
    EXPECT_EQ(shown(), expected);
}

TEST_F(EffectsDialog, TextThenSliderDropsTheTextAndUndoBringsItBack)
{
    select("contrast");
    slider()->setValue(20);
    const QImage beforeText = shown();

    clickImage({3, 3}); // text mode is off: nothing written
    EXPECT_EQ(shown(), beforeText);

    turnTextOn();
    EXPECT_TRUE(child<QToolButton>(&dialog, "Btn_font")->isEnabled());
    clickImage({3, 3});
    const QImage withText = shown();
    EXPECT_NE(withText, beforeText);
    EXPECT_TRUE(child<QToolButton>(&dialog, "Btn_undo")->isEnabled());

    slider()->setValue(21);
    // The slider renders afresh from the incoming picture, so the text written on the earlier
    // result is gone.
    EXPECT_EQ(shown(), rendered(fx::contrast, 21));

    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_undo"), Qt::LeftButton);
    // Undo goes back to the picture from just before the text, contrast at 20, and not to the text
    // or to contrast at 21. It holds one step here, so the button is disabled again.
    EXPECT_EQ(shown(), beforeText);
    EXPECT_FALSE(child<QToolButton>(&dialog, "Btn_undo")->isEnabled());
}

TEST_F(EffectsDialog, MouseMovesFillTheCoordinatesAndAddTextWritesThere)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), image()->mapToGlobal(QPointF(12, 7)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The 40 x 30 picture is shown at 1:1, so widget position (12, 7) is also picture pixel (12,
    // 7).
    QApplication::sendEvent(image(), &move);
    EXPECT_EQ(child<QLineEdit>(&dialog, "EditX")->text(), "12");
    EXPECT_EQ(child<QLineEdit>(&dialog, "EditY")->text(), "7");

    QTest::mouseClick(child<QToolButton>(&dialog, "btn_addText"), Qt::LeftButton);
    EXPECT_EQ(shown(), incoming); // text mode off

    turnTextOn();
    QTest::mouseClick(child<QToolButton>(&dialog, "btn_addText"), Qt::LeftButton);
    const QImage viaButton = shown();
    EXPECT_NE(viaButton, incoming);

    // The text has to go first, so that the click draws on the same picture as the button did and
    // the two results can match exactly.
    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_undo"), Qt::LeftButton);
    clickImage({12, 7});
    EXPECT_EQ(shown(), viaButton);
}

TEST_F(EffectsDialog, TheChosenFontHoldsForLaterTexts)
{
    turnTextOn();
    clickImage({2, 2});
    const QImage smallText = shown();
    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_undo"), Qt::LeftButton);

    // The answer must be registered before the click that opens the font dialog.
    answers.expect<QFontDialog>([](QFontDialog *fonts) {
        QFont big = fonts->currentFont();
        big.setPixelSize(24);
        big.setBold(true);
        fonts->setCurrentFont(big);
        fonts->accept();
    });
    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_font"), Qt::LeftButton);
    clickImage({2, 2});
    EXPECT_NE(shown(), smallText);
    EXPECT_NE(shown(), incoming);

    // A cancelled choice keeps the font.
    const QImage bigText = shown();
    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_undo"), Qt::LeftButton);
    answers.expect<QFontDialog>([](QFontDialog *fonts) {
        // The font is changed before the dialog is rejected, so a dialog that took over the font
        // despite the cancel would be noticed in the final comparison.
        fonts->setCurrentFont(QFont("Serif", 6));
        fonts->reject();
    });
    QTest::mouseClick(child<QToolButton>(&dialog, "Btn_font"), Qt::LeftButton);
    clickImage({2, 2});
    EXPECT_EQ(shown(), bigText);
}

TEST_F(EffectsDialog, TheKeyboardSelectsEntriesToo)
{
    select("seamless");
    list()->setFocus();
    // One step down from seamless reaches mosaic, whose start position of 15 moves the slider from
    // 5 and so renders without further input.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->selectedItems().front()->text(), "mosaic");
    EXPECT_EQ(slider()->maximum(), 30);
    EXPECT_EQ(slider()->value(), 15);
    EXPECT_EQ(shown(), rendered(fx::mosaic, 15));
}

TEST_F(EffectsDialog, AddTextReportsANumberFieldThatIsNoIntegerReadingYFirst)
{
    turnTextOn();
    child<QLineEdit>(&dialog, "EditX")->setText("abc");
    // Both fields are invalid, so the one quoted in the message shows which was read first.
    child<QLineEdit>(&dialog, "EditY")->setText("1y");
    QString message;
    answers.expectMessageBox(&message);
    QTest::mouseClick(child<QToolButton>(&dialog, "btn_addText"), Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(message, "'1y' is not a valid integer value.");
    EXPECT_EQ(shown(), incoming);
    // Undo becomes available even though no text was drawn.
    EXPECT_TRUE(child<QToolButton>(&dialog, "Btn_undo")->isEnabled());
}

TEST(RunFXDialog, AddThenCancelAppendsAndHandsBackThePreview)
{
    fx::FxChanged = false;
    fxtest::FakePictureList pictureList;
    QImage picture = fxtest::patterned(20, 10);
    const QImage original = picture;
    DialogAnswers answers;
    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) {
        // Selecting mosaic moves the slider from 1 to 15 and starts a render. Nothing waits for it
        // here, so Button1 itself has to deliver the finished picture.
        child<QListWidget>(dialog, "ListBox2")->setCurrentRow(fx::findEffect("mosaic"));
        QTest::mouseClick(child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton);
    });
    fx::RunFXDialog(picture, pictureList);

    QImage expected = original.copy();
    fx::mosaic(fxtest::view(expected), 15);
    // The flag is set although the dialog was cancelled, because a picture was added before; a
    // cancel alone leaves it false.
    EXPECT_TRUE(fx::FxChanged);
    ASSERT_EQ(pictureList.added.size(), 1u);
    // The name is FX followed by the list's selected entry, sunset.jpg in the fake.
    EXPECT_EQ(pictureList.added[0].name, "FXsunset.jpg");
    EXPECT_EQ(pictureList.added[0].picture, expected);
    EXPECT_EQ(pictureList.added[0].picture.format(), QImage::Format_BGR888);
    EXPECT_EQ(picture, expected);
}

TEST(RunFXDialog, CancelAloneLeavesTheFlagAndOkSetsIt)
{
    fxtest::FakePictureList pictureList;
    QImage picture = fxtest::patterned(8, 8);
    fx::FxChanged = false;
    DialogAnswers answers;
    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) { dialog->reject(); });
    fx::RunFXDialog(picture, pictureList);
    EXPECT_FALSE(fx::FxChanged);

    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    fx::RunFXDialog(picture, pictureList);
    EXPECT_TRUE(fx::FxChanged);
    // OK without an effect sets the flag but leaves the pixels as they were.
    EXPECT_EQ(picture, fxtest::patterned(8, 8));
    EXPECT_TRUE(pictureList.added.empty());
    fx::FxChanged = false;
}

TEST(RunFXDialog, ReopeningStartsFresh)
{
    fxtest::FakePictureList pictureList;
    QImage picture = fxtest::patterned(16, 16);
    DialogAnswers answers;
    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) {
        child<QListWidget>(dialog, "ListBox2")->setCurrentRow(fx::findEffect("posterize"));
        child<QSlider>(dialog, "TrackBar1")->setValue(90);
        child<QScrollBar>(dialog, "extrabar")->setValue(200);
        QTest::mouseClick(child<QCheckBox>(dialog, "letexte"), Qt::LeftButton);
        child<QLineEdit>(dialog, "boite_texte")->setText("hello");
        QTest::mouseClick(child<fx::PreviewImage>(dialog, "Image1"), Qt::LeftButton, {}, {1, 1});
        dialog->reject();
    });
    fx::RunFXDialog(picture, pictureList);

    // Taken after the first run, since RunFXDialog can replace the picture it is given. The last
    // check therefore compares with what the second run started from.
    QImage second = picture;
    answers.expect<fx::TOKBottomDlg2>([](fx::TOKBottomDlg2 *dialog) {
        EXPECT_TRUE(child<QListWidget>(dialog, "ListBox2")->selectedItems().isEmpty());
        EXPECT_EQ(child<QSlider>(dialog, "TrackBar1")->maximum(), 100);
        EXPECT_EQ(child<QSlider>(dialog, "TrackBar1")->value(), 1);
        EXPECT_EQ(child<QScrollBar>(dialog, "extrabar")->value(), 1);
        EXPECT_EQ(child<QLabel>(dialog, "Label4")->text(), "0");
        EXPECT_FALSE(child<QCheckBox>(dialog, "letexte")->isChecked());
        EXPECT_EQ(child<QLineEdit>(dialog, "boite_texte")->text(),
                  "Add Text Here.... and click the image");
        EXPECT_FALSE(child<QToolButton>(dialog, "Btn_undo")->isEnabled());
        dialog->reject();
    });
    fx::RunFXDialog(second, pictureList);
    EXPECT_EQ(second, picture);
}

} // namespace
