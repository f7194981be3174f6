#pragma once

#include <QImage>
#include <QLabel>

// The main window's preview: shows one picture at its own size and holds its own copy of
// it. Cleared, it shows nothing and keeps its last size.
class PreviewImage : public QLabel
{
    Q_OBJECT

public:
    explicit PreviewImage(QWidget *parent = nullptr);

    void showPicture(const QImage &picture);
    void clearPicture();
    // What the preview shows; a null picture when it is cleared.
    const QImage &picture() const { return shown; }

private:
    QImage shown;
};
