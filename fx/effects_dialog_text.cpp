/*
 * Writes text onto the preview, either at a click on the picture or at the typed X and Y. Both
 * ways first call prepareTextWriting, which finishes any render and saves the undo picture, and
 * then writeText. The text becomes part of preview_, so Add and OK pass it on, while the next
 * render shown replaces it.
 */
#include "fx/effects_dialog.h"

#include "fx/effect_render.h"

#include "fx/preview_image.h"
#include "imaging/error.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace fx {

namespace {

// Text that is empty, has trailing letters such as "12px", or exceeds the int range throws;
// btn_addTextClick turns that into an error box.
int integerValue(const QLineEdit *edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (!ok)
        throw pictoreel::Error(
            QString("'%1' is not a valid integer value").arg(edit->text()).toStdString());
    return value;
}

} // namespace

void TOKBottomDlg2::letexteClick()
{
    Btn_font->setEnabled(letexte->isChecked());
}

void TOKBottomDlg2::Image1MouseMove(QPoint position)
{
    EditX->setText(QString::number(position.x()));
    EditY->setText(QString::number(position.y()));
}

void TOKBottomDlg2::Image1MouseDown(QPoint position)
{
    if (!letexte->isChecked())
        return;
    prepareTextWriting();
    writeText(position);
}

void TOKBottomDlg2::btn_addTextClick()
{
    if (!letexte->isChecked())
        return;
    prepareTextWriting();
    try {
        // Y is read first, so when both fields are bad the message quotes Y's text.
        const int y = integerValue(EditY);
        const int x = integerValue(EditX);
        writeText(QPoint(x, y));
    } catch (const pictoreel::Error &error) {
        ui::showErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TOKBottomDlg2::Btn_fontClick()
{
    FontDialog1->setCurrentFont(textFont_);
    if (FontDialog1->exec() == QDialog::Accepted)
        textFont_ = FontDialog1->selectedFont();
}

void TOKBottomDlg2::Btn_undoClick()
{
    // A render still under way would otherwise appear later and replace the restored picture.
    finishRender();
    ShowInPreview(undo_);
    Btn_undo->setEnabled(false);
}

void TOKBottomDlg2::prepareTextWriting()
{
    finishRender(); // the text goes onto the newest render
    // Shares pixels with preview_ until one is written to; writeText paints on its own copy, so
    // the saved picture stays unchanged.
    undo_ = preview_;
    Btn_undo->setEnabled(true);
}

void TOKBottomDlg2::writeText(QPoint topLeft)
{
    // Painting needs a format with whole pixels; effect results already have one.
    QImage picture = preview_;
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono
        || picture.format() == QImage::Format_MonoLSB)
        picture = toEffectPicture(picture);
    {
        QPainter painter(&picture);
        painter.setFont(textFont_);
        painter.setPen(Qt::black);
        // drawText takes the baseline, not the top. For a point at y = 20 and an ascent of 9, the
        // baseline goes to 29 and the text starts at 20.
        const int ascent = painter.fontMetrics().ascent();
        painter.drawText(topLeft + QPoint(0, ascent), boite_texte->text());
    }
    ShowInPreview(picture);
}

} // namespace fx
