// "Motion and transition…" for the selected pictures, the list's marks of moving pictures, and
// "Preview".
#include "app/form1.h"

#include "app/show_preview.h"
#include "compose/composition.h"
#include "compose/run_counts.h"
#include "dialogs/picture_motion_dialog.h"
#include "imaging/error.h"

#include <QListWidget>
#include <QPainter>

namespace {

// A small arrow drawn beside the name of a picture that moves.
QIcon movingMark()
{
    // A 12 by 12 arrow pointing right: a shaft along y = 6 and two strokes that meet it at the
    // tip, (10, 6). The transparent fill comes first because a new QPixmap has undefined content.
    QPixmap mark(12, 12);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 120, 215), 2));
    painter.drawLine(1, 6, 10, 6);
    painter.drawLine(6, 2, 10, 6);
    painter.drawLine(6, 10, 10, 6);
    return QIcon(mark);
}

} // namespace

// Shows the dialog once, set up from the first selected picture, and gives its result to each
// selected one. Nothing is written to the list before the dialog is accepted, so cancelling
// changes nothing.
void TForm1::MotionTransitionClick()
{
    std::vector<int> selected;
    for (int entry = 0; entry < ListBox1->count(); ++entry)
        if (ListBox1->item(entry)->isSelected())
            selected.push_back(entry);
    // With no row selected the current row stands in for the selection; a negative currentEntry()
    // means there is none either.
    if (selected.empty() && currentEntry() >= 0)
        selected.push_back(currentEntry());
    if (selected.empty())
        return;
    reportingErrors([&] {
        const int first = selected.front();
        const std::optional<compose::PictureShow> own = pictureList.OwnShows()[size_t(first)];
        const QImage picture = pictureList.picture(first);
        // The settings count as a frame size only when both sides are above zero; otherwise the
        // picture's own size is used.
        const QSize frame = proprietes_AVI.AviWidth > 0 && proprietes_AVI.AviHeight > 0
            ? QSize(proprietes_AVI.AviWidth, proprietes_AVI.AviHeight)
            : picture.size();
        PictureMotionDialog dialog(picture, frame,
                                   own.value_or(compose::settingsShow(proprietes_AVI)),
                                   proprietes_AVI.FramesPerSecond, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        for (const int entry : selected) {
            // The dialog sets motion and transition; each picture keeps its own caption.
            compose::PictureShow show = dialog.show();
            const std::optional<compose::PictureShow> &before
                = pictureList.OwnShows()[size_t(entry)];
            // The caption must be taken before setOwnShow() replaces the old show. A picture that
            // had no show of its own gets a default caption.
            show.caption = before ? before->caption : compose::PictureCaption {};
            pictureList.setOwnShow(entry, show);
        }
        showMovingMarks();
    });
}

void TForm1::showMovingMarks()
{
    const compose::PictureShow common = compose::settingsShow(proprietes_AVI);
    const QIcon mark = movingMark();
    // The box and the picture list are separate containers, so the loop stops at the end of the
    // shorter one.
    for (int entry = 0; entry < ListBox1->count() && entry < pictureList.size(); ++entry) {
        const std::optional<compose::PictureShow> &own = pictureList.OwnShows()[size_t(entry)];
        // An own show replaces the common settings as a whole: a picture whose own motion is None
        // gets no mark even when the common settings move.
        const bool moves = own.value_or(common).motion.kind != compose::MotionKind::None;
        QListWidgetItem *item = ListBox1->item(entry);
        // Set in both cases, so that a picture that has stopped moving loses its mark and its tip.
        item->setIcon(moves ? mark : QIcon());
        item->setToolTip(moves ? QStringLiteral("Moves while it is shown") : QString());
    }
}

void TForm1::PreviewClick()
{
    reportingErrors([&] {
        compose::CompositionRun run = compose::prepareRun(
            pictureList, compose::countsForRun(pictureList.RepetitionCounts(), proprietes_AVI),
            proprietes_AVI);
        compose::applyOwnShows(pictureList.OwnShows(), proprietes_AVI, run);
        // Tested before the size is filled in, because front() below needs at least one frame.
        if (run.FrameList.empty())
            throw pictoreel::Error("No bitmaps on the Bitmaps list");
        if (run.FrameWidth <= 0 || run.FrameHeight <= 0) {
            const QSize size = pictureList.picture(run.FrameList.front().picture).size();
            run.FrameWidth = size.width();
            run.FrameHeight = size.height();
        }
        // From the selected picture, or the first shown after it.
        const int selected = std::max(currentEntry(), 0);
        // With picture 2 selected and frames showing pictures 0, 0, 1, 3, the loop ends at first =
        // 3, the frame of picture 3. Testing first + 1 keeps it on the last frame when all frames
        // show earlier pictures.
        int first = 0;
        while (first + 1 < int(run.FrameList.size())
               && run.FrameList[size_t(first)].picture < selected)
            ++first;
        ShowPreview preview(run, first, this);
        preview.exec();
    });
}
