/*
 * Fills a form from a PictureShow and reads the controls back into a new one in show(). The choice
 * boxes carry enum values as item data, so selecting and reading go by value, not by list
 * position. A change of motion or strength runs showRectangles(), which resolves the ready-made
 * motion into start and end rectangles for the editor. A drag in the editor goes the other way and
 * switches the motion choice to Rectangles.
 */
#include "dialogs/picture_motion_dialog.h"

#include "compose/composition.h"
#include "dialogs/rectangle_editor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString textOf(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The index of `value` among a box's item data.
void choose(QComboBox *box, int value)
{
    // findData() gives -1 for a value the box does not hold; the first item is then selected
    // instead of leaving the box blank.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

PictureMotionDialog::PictureMotionDialog(const QImage &picture, QSize frame,
                                         const compose::PictureShow &show,
                                         std::int32_t framesPerSecond, QWidget *parent)
    : QDialog(parent)
    , pictureSize(picture.size())
    , frame(frame)
    , framesPerSecond(framesPerSecond)
{
    setObjectName(QStringLiteral("PictureMotionDialog"));
    setWindowTitle(QStringLiteral("Motion and transition"));
    // The controls are made without a parent. Adding the form and the editor to the page layout
    // below hands them to the dialog, which then deletes them.
    MotionChoice = new QComboBox;
    MotionChoice->setObjectName(QStringLiteral("MotionChoice"));
    for (const compose::MotionKind kind : compose::readyMadeMotions())
        MotionChoice->addItem(textOf(compose::motionName(kind)), int(kind));
    // The drag handler and a show with its own rectangles both select this entry; without it
    // choose() would fall back to the first motion.
    MotionChoice->addItem(textOf(compose::motionName(compose::MotionKind::Rectangles)),
                          int(compose::MotionKind::Rectangles));
    MotionStrength = new QDoubleSpinBox;
    MotionStrength->setObjectName(QStringLiteral("MotionStrength"));
    // setValue() pulls a stored strength into this range, so 0 would come back from show() as
    // 0.01.
    MotionStrength->setRange(0.01, 10);
    MotionStrength->setSingleStep(0.05);
    EasingChoice = new QComboBox;
    EasingChoice->setObjectName(QStringLiteral("EasingChoice"));
    for (const compose::Easing easing : {compose::Easing::Linear, compose::Easing::EaseInOut})
        EasingChoice->addItem(textOf(compose::easingName(easing)), int(easing));
    TransitionChoice = new QComboBox;
    TransitionChoice->setObjectName(QStringLiteral("TransitionChoice"));
    for (const compose::TransitionKind kind : compose::transitionKinds())
        TransitionChoice->addItem(textOf(compose::transitionName(kind)), int(kind));
    TransitionSeconds = new QDoubleSpinBox;
    TransitionSeconds->setObjectName(QStringLiteral("TransitionSeconds"));
    TransitionSeconds->setRange(0, 3600);
    TransitionSeconds->setSingleStep(0.25);
    TransitionSeconds->setSuffix(QStringLiteral(" s"));
    Rectangles = new RectangleEditor;
    // The editor paints from a copy fitted into 640 by 640 but is told the full size, so its
    // rectangles stay in the picture's own pixels. A 4000 by 3000 picture is painted from 640 by
    // 480.
    Rectangles->setPicture(picture.scaled(640, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                           picture.size());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = buttons->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Motion"), MotionChoice);
    form->addRow(QStringLiteral("Strength"), MotionStrength);
    form->addRow(QStringLiteral("Easing"), EasingChoice);
    form->addRow(QStringLiteral("Transition to the next"), TransitionChoice);
    form->addRow(QStringLiteral("Lasting"), TransitionSeconds);
    auto *page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(Rectangles, 1);
    page->addWidget(buttons);

    // The values go in before the signals are connected, so no slot runs while the controls are
    // half filled. For the length, 45 frames at 30 frames per second show as 1.5 s.
    choose(MotionChoice, int(show.motion.kind));
    MotionStrength->setValue(show.motion.strength);
    choose(EasingChoice, int(show.motion.easing));
    choose(TransitionChoice, int(show.transition.kind));
    // A cut has no length of its own: a second is offered for the transition chosen instead.
    TransitionSeconds->setValue(show.transition.frames > 0 && framesPerSecond > 0
                                    ? show.transition.frames / double(framesPerSecond)
                                    : 1.0);
    // showRectangles() leaves the editor alone for this kind, so the stored rectangles have to be
    // set directly.
    if (show.motion.kind == compose::MotionKind::Rectangles)
        Rectangles->setRectangles(show.motion.from, show.motion.to);
    else
        showRectangles();

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(MotionChoice, &QComboBox::currentIndexChanged, this,
            &PictureMotionDialog::showRectangles);
    connect(MotionStrength, &QDoubleSpinBox::valueChanged, this,
            &PictureMotionDialog::showRectangles);
    // Dragging a rectangle makes the motion the user's own.
    connect(Rectangles, &RectangleEditor::rectanglesEdited, this,
            [this] { choose(MotionChoice, int(compose::MotionKind::Rectangles)); });
}

// The rectangles a ready-made motion goes between, in the editor's shrunk picture.
void PictureMotionDialog::showRectangles()
{
    const auto kind = compose::MotionKind(MotionChoice->currentData().toInt());
    // With no motion the strength is taken as 0, and with own rectangles the drags decide, so the
    // box has nothing to control in either case.
    MotionStrength->setEnabled(kind != compose::MotionKind::None
                               && kind != compose::MotionKind::Rectangles);
    // The first move of a drag changes the choice to Rectangles, which runs this method. Going on
    // would overwrite the rectangle being dragged.
    if (kind == compose::MotionKind::Rectangles)
        return;
    compose::PictureMotion motion;
    // No motion is resolved as a zoom of strength 0, so the editor still gets a pair of rectangles
    // to show.
    motion.kind = kind == compose::MotionKind::None ? compose::MotionKind::ZoomIn : kind;
    motion.strength = kind == compose::MotionKind::None ? 0 : MotionStrength->value();
    // If the motion can't be resolved, the editor keeps the rectangles it had.
    const auto path = compose::resolveMotion(motion, pictureSize, frame, 0);
    if (path)
        Rectangles->setRectangles(path->from, path->to);
}

// The rectangles are copied only for the Rectangles kind; for a ready-made motion the editor
// merely shows what the kind and strength lead to, and from and to keep their defaults. The
// strength is copied for each kind, even while its box is disabled.
compose::PictureShow PictureMotionDialog::show() const
{
    compose::PictureShow show;
    show.motion.kind = compose::MotionKind(MotionChoice->currentData().toInt());
    show.motion.strength = MotionStrength->value();
    show.motion.easing = compose::Easing(EasingChoice->currentData().toInt());
    if (show.motion.kind == compose::MotionKind::Rectangles) {
        show.motion.from = Rectangles->from();
        show.motion.to = Rectangles->to();
    }
    // For a cut the length box is ignored and the transition keeps its defaults. Otherwise the
    // second offered by the constructor would end up as the length of a cut.
    const auto transition = compose::TransitionKind(TransitionChoice->currentData().toInt());
    if (transition != compose::TransitionKind::Cut)
        show.transition
            = {transition, compose::transitionFrames(TransitionSeconds->value(), framesPerSecond)};
    return show;
}
