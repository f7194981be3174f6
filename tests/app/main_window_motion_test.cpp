#include "dialogs/picture_motion_dialog.h"
#include "dialogs/rectangle_editor.h"
#include "tests/app/window_driver.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class MotionInTheWindow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        addRedGreenBlue();
        form.proprietes_AVI.AviWidth = 32;
        form.proprietes_AVI.AviHeight = 24;
    }

    bool marked(int entry) const { return !form.ListBox1->item(entry)->icon().isNull(); }
};

} // namespace

// The selected pictures get their own motion and transition; the list marks those that move,
// the marks follow the entries, and the video keeps time with the transition.
TEST_F(MotionInTheWindow, SelectedPicturesMoveAndBlendAsChosen)
{
    selectEntries({0, 2});
    answers.expect<PictureMotionDialog>([](PictureMotionDialog *dialog) {
        dialog->MotionChoice->setCurrentText(QStringLiteral("zoom-in"));
        dialog->TransitionChoice->setCurrentText(QStringLiteral("crossfade"));
        dialog->TransitionSeconds->setValue(2 / 24.0);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    form.MotionTransition2->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    const auto &own = form.pictureList.OwnShows();
    ASSERT_TRUE(own[0]);
    EXPECT_EQ(own[0]->motion.kind, compose::MotionKind::ZoomIn);
    EXPECT_EQ(own[0]->transition,
              (compose::PictureTransition {compose::TransitionKind::Crossfade, 2}));

    for (int entry = 0; entry < 3; ++entry)
        setCount(entry, QStringLiteral("4"));
    const QString chosen = folder.file(QStringLiteral("movie"));
    expectCreateAvi(chosen);
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    // Red crossfades into green over 2 frames; blue, the last, has no next picture.
    EXPECT_TRUE(form.RunStatus->text().startsWith(QStringLiteral("Wrote movie.avi: 10 frames")))
        << form.RunStatus->text().toStdString();

    selectEntries({0});
    QTest::mouseClick(form.Btn_Del, Qt::LeftButton);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
}

// The dialog sets motion and transition of all the selected pictures; each keeps the caption it
// had, and one without gets none.
TEST_F(MotionInTheWindow, EachPictureKeepsItsOwnCaption)
{
    compose::PictureShow captioned;
    captioned.caption.text = QStringLiteral("first");
    form.pictureList.setOwnShow(0, captioned);
    selectEntries({0, 1});
    answers.expect<PictureMotionDialog>([](PictureMotionDialog *dialog) {
        dialog->MotionChoice->setCurrentText(QStringLiteral("pan-left"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    form.MotionTransition2->trigger();
    EXPECT_TRUE(answers.answered());
    const auto &own = form.pictureList.OwnShows();
    ASSERT_TRUE(own[0] && own[1]);
    EXPECT_EQ(own[0]->motion.kind, compose::MotionKind::PanLeft);
    EXPECT_EQ(own[1]->motion.kind, compose::MotionKind::PanLeft);
    EXPECT_EQ(own[0]->caption.text, QStringLiteral("first"));
    EXPECT_TRUE(own[1]->caption.text.isEmpty());
}

// Dragging the start rectangle moves it by as many picture pixels as the drag covers, and
// makes the motion the user's own rectangles.
TEST_F(MotionInTheWindow, DraggingARectangleMakesTheMotionOwn)
{
    selectEntries({1});
    QRectF before, after;
    answers.expect<PictureMotionDialog>([&](PictureMotionDialog *dialog) {
        dialog->MotionChoice->setCurrentText(QStringLiteral("zoom-out"));
        RectangleEditor *editor = dialog->Rectangles;
        before = editor->from();
        const QPoint start = editor->toWidget(before.center()).toPoint();
        const QPointF step
            = editor->toWidget(before.center() + QPointF(4, 2)) - editor->toWidget(before.center());
        QTest::mousePress(editor, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, start + step.toPoint(),
                         editor->mapToGlobal(start + step.toPoint()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, start + step.toPoint());
        after = editor->from();
        EXPECT_EQ(dialog->MotionChoice->currentText(), "rectangles");
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    form.MotionTransition2->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_NEAR(after.left() - before.left(), 4, 0.5);
    EXPECT_NEAR(after.top() - before.top(), 2, 0.5);
    EXPECT_EQ(after.size(), before.size());
    const auto &own = form.pictureList.OwnShows()[1];
    ASSERT_TRUE(own);
    EXPECT_EQ(own->motion.kind, compose::MotionKind::Rectangles);
    EXPECT_EQ(own->motion.from, after);
}
