/*
 * Checks how the effects dialog scales its preview and shares out extra room when it grows. The
 * fixture shows a real dialog over a 1200 x 600 picture, and the tests click, resize and send
 * pointer moves to it. The results are compared with sizes read from the same dialog or with known
 * picture pixels.
 */
#include "fx/effects_dialog.h"
#include "fx/preview_image.h"
#include "tests/fx/dialog_driver.h"
#include "tests/fx/pictures.h"
#include "tests/support/dialog_answers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using fxtest::child;

namespace {

// A 1200 x 600 picture: larger than the preview area at any size the test gives the dialog.
class EffectsDialogFit : public testing::Test
{
protected:
    EffectsDialogFit()
        : dialog(fxtest::patterned(1200, 600), pictureList)
    {
        // Qt holds back resize events from a hidden widget, so the tests need a visible dialog
        // before they read any geometry.
        dialog.show();
    }

    fx::PreviewImage *image() { return child<fx::PreviewImage>(&dialog, "Image1"); }
    QScrollArea *scrollBox() { return child<QScrollArea>(&dialog, "ScrollBox1"); }
    QCheckBox *fit() { return child<QCheckBox>(&dialog, "FitToWindow"); }

    void moveOver(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), image()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image(), &move);
    }

    DialogAnswers answers;
    // Declared before dialog, which is constructed with it, and so destroyed after it.
    fxtest::FakePictureList pictureList;
    fx::TOKBottomDlg2 dialog;
};

TEST_F(EffectsDialogFit, FitsThePreviewAndReportsThePointerInPicturePixels)
{
    EXPECT_EQ(fit()->text(), "Fit to window");
    EXPECT_FALSE(fit()->isChecked()) << "1:1 is the default";
    EXPECT_EQ(image()->size(), QSize(1200, 600));

    QTest::mouseClick(fit(), Qt::LeftButton);
    const QSize area = scrollBox()->maximumViewportSize();
    const QSize shown = image()->size();
    EXPECT_LE(shown.width(), area.width());
    EXPECT_LE(shown.height(), area.height());
    // One side has to touch the edge; otherwise any small enough picture would pass the two limits
    // above.
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.02);
    // The pointer at the middle of the fitted picture is the middle of the picture.
    moveOver({shown.width() / 2, shown.height() / 2});
    // Preview pixels are coarser than picture pixels: at a shown width of 400, one step would be
    // 1200 / 400 = 3 picture pixels.
    EXPECT_NEAR(child<QLineEdit>(&dialog, "EditX")->text().toInt(), 600, 3);
    EXPECT_NEAR(child<QLineEdit>(&dialog, "EditY")->text().toInt(), 300, 3);

    QTest::mouseClick(fit(), Qt::LeftButton);
    EXPECT_EQ(image()->size(), QSize(1200, 600));
    moveOver({12, 7});
    EXPECT_EQ(child<QLineEdit>(&dialog, "EditX")->text(), "12");
}

TEST_F(EffectsDialogFit, GrowsFromItsDesignedSizeGivingTheRoomToThePreviewAndTheList)
{
    const QSize designed = dialog.size();
    EXPECT_EQ(dialog.minimumSize(), designed);
    const QSize preview = scrollBox()->size();
    auto *list = child<QListWidget>(&dialog, "ListBox2");
    auto *cancel = child<QPushButton>(&dialog, "CancelBtn");
    // right() and bottom() name the last pixel inside, so these margins are one more than the
    // visible gap. The checks after the resize use the same formula, which cancels that out.
    const int listRightMargin = designed.width() - list->geometry().right();
    const int cancelBottomMargin = designed.height() - cancel->geometry().bottom();

    dialog.resize(designed + QSize(200, 150));
    EXPECT_EQ(scrollBox()->size(), preview + QSize(200, 150));
    EXPECT_EQ(dialog.width() - list->geometry().right(), listRightMargin);
    EXPECT_EQ(dialog.height() - cancel->geometry().bottom(), cancelBottomMargin);
    // The scroll box's geometry is relative to its parent, hence the shift by the parent's
    // position before it is compared with the list's.
    EXPECT_FALSE(list->geometry().intersects(
        scrollBox()->geometry().translated(scrollBox()->parentWidget()->pos())));

    // Fitted, the preview follows the dialog's size.
    QTest::mouseClick(fit(), Qt::LeftButton);
    const QSize fittedLarge = image()->size();
    dialog.resize(designed);
    EXPECT_EQ(scrollBox()->size(), preview);
    EXPECT_LT(image()->width(), fittedLarge.width());
}

} // namespace
