#pragma once

#include "compose/show.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class RectangleEditor;

// "Motion and transition…" for the selected pictures: a ready-made motion with its strength,
// or start and end rectangles dragged on the picture; the easing; the transition to the next
// picture and its length.
class PictureMotionDialog : public QDialog
{
    Q_OBJECT

public:
    // `picture` is the first selected picture, upright; `frame` the video's frame size.
    PictureMotionDialog(const QImage &picture, QSize frame, const compose::PictureShow &show,
                        std::int32_t framesPerSecond, QWidget *parent = nullptr);

    // What the controls hold; the transition's length in frames at the frame rate.
    compose::PictureShow show() const;

    QComboBox *MotionChoice; // ready-made motions, then "rectangles"
    QDoubleSpinBox *MotionStrength;
    QComboBox *EasingChoice;
    QComboBox *TransitionChoice;
    QDoubleSpinBox *TransitionSeconds;
    RectangleEditor *Rectangles;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void showRectangles();

    QSize pictureSize;
    QSize frame;
    std::int32_t framesPerSecond;
};
