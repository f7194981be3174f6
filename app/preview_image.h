#pragma once

#include <QImage>
#include <QLabel>

// The main window's preview: shows one picture at its own size, or scaled down to fit the
// area it is given, and holds its own copy of it. Cleared, it shows nothing and keeps its last
// size.
class PreviewImage : public QLabel
{
    Q_OBJECT

public:
    explicit PreviewImage(QWidget *parent = nullptr);

    void showPicture(const QImage &picture);
    void clearPicture();
    // What the preview shows; a null picture when it is cleared.
    const QImage &picture() const { return shown; }
    // The size the preview has at 1:1: that of the picture shown last (the frame size taken
    // from the preview), whether or not it is fitted.
    QSize pictureSize() const { return naturalSize; }
    // On: the preview takes whatever size its owner gives it and shows the picture scaled
    // down to fit, proportions kept. Off: it is as large as the picture, which it shows 1:1.
    void setFitted(bool fitted);
    bool isFitted() const { return fitted; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QImage shown;
    QSize naturalSize;
    bool fitted = false;
};
