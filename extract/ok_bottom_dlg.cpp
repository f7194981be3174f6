/*
 * Builds the extractor dialog and keeps its track, range fields and buttons in step with the
 * capture window's player. Showing the dialog asks for a video, opens it in the player and sizes
 * the track to it. After that the track is the hub: moving it, by hand, by a step button or by a
 * followed playback, runs TrackChange, which positions the player and refreshes the fields and
 * buttons. Two flags steer this: videoOpen gates the controls, and following tells the dialog's
 * own playback from other uses of the player.
 */
#include "extract/ok_bottom_dlg.h"

#include "extract/form5.h"
#include "player/avi_open_check.h"
#include "player/dcaviplayer.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// The widget is often made without a parent; adding it to a tool bar or layout later gives it an
// owner, so a widget that is never added would leak.
template <typename Widget, typename... Args> Widget *named(const char *name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *toolButton(QToolBar *bar, const char *name, const QString &text, bool enabled)
{
    auto *button = named<QPushButton>(name, text);
    button->setFixedHeight(24);
    // Only OK answers the Enter key.
    button->setAutoDefault(false);
    button->setEnabled(enabled);
    bar->addWidget(button);
    return button;
}

QLineEdit *frameEdit(QToolBar *bar, const char *name)
{
    auto *edit = named<QLineEdit>(name, QStringLiteral("0"));
    edit->setFixedSize(64, 24);
    bar->addWidget(edit);
    return edit;
}

QLabel *toolLabel(QToolBar *bar, const char *name, const QString &text)
{
    auto *label = named<QLabel>(name, text);
    bar->addWidget(label);
    return label;
}

} // namespace

// The player belongs to the capture window and is only borrowed. Controls are created before they
// are connected, since the connections use the pointers createControls fills in.
TOKBottomDlg::TOKBottomDlg(TForm5 *captureWindow, QWidget *parent)
    : QDialog(parent)
    , captureWindow(captureWindow)
    , player(captureWindow->Video_Player)
{
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("AVI Extractor"));
    createControls();
    connectControls();
}

TOKBottomDlg::~TOKBottomDlg()
{
    // The capture window is hidden here, not because it closed the dialog.
    disconnect(captureWindow, nullptr, this, nullptr);
    // OnStop is a plain callback holding this dialog's pointer, not a Qt connection, so it has to
    // be cleared by hand or the player could call into a destroyed dialog.
    player->OnStop = nullptr;
    grabbedPictures.clear();
    if (captureWindow->isVisible())
        captureWindow->hide();
}

void TOKBottomDlg::createControls()
{
    ToolBar1 = named<QToolBar>("ToolBar1");
    Button1 = toolButton(ToolBar1, "Button1", QStringLiteral("Extract Frames"), true);
    Edit1 = frameEdit(ToolBar1, "Edit1");
    Label1 = toolLabel(ToolBar1, "Label1", QStringLiteral("   To   "));
    Edit2 = frameEdit(ToolBar1, "Edit2");
    // The end is the first frame not extracted; the note says so beside it.
    RangeNote = toolLabel(ToolBar1, "RangeNote", QStringLiteral(" (not extracted)"));
    Label2 = toolLabel(ToolBar1, "Label2", QStringLiteral("   "));
    Btn_First = toolButton(ToolBar1, "Btn_First", QStringLiteral("<<"), false);
    Btn_prev = toolButton(ToolBar1, "Btn_prev", QStringLiteral("<"), false);
    Btn_Stop = toolButton(ToolBar1, "Btn_Stop", QStringLiteral("Stop"), false);
    Btn_Pause = toolButton(ToolBar1, "Btn_Pause", QStringLiteral("Pause"), false);
    Btn_Play = toolButton(ToolBar1, "Btn_Play", QStringLiteral("Play"), true);
    Btn_Next = toolButton(ToolBar1, "Btn_Next", QStringLiteral(">"), true);
    Btn_Last = toolButton(ToolBar1, "Btn_Last", QStringLiteral(">>"), true);

    // Which frames of the range are saved, on a row of their own under the player's buttons
    // so the dialog stays narrow enough for a small screen at a large font.
    ChoiceBar = named<QToolBar>("ChoiceBar");
    Label_Every = toolLabel(ChoiceBar, "Label_Every", QStringLiteral("   Save every   "));
    Edit_Every = frameEdit(ChoiceBar, "Edit_Every");
    Edit_Every->setText(QStringLiteral("1"));
    Edit_Every->setToolTip(QStringLiteral("Save every Nth frame of the range"));
    toolLabel(ChoiceBar, "ChoiceGap", QStringLiteral("   "));
    CheckBox_Scenes = named<QCheckBox>("CheckBox_Scenes", QStringLiteral("Scene changes"));
    CheckBox_Scenes->setToolTip(QStringLiteral("Save only the first frame of each scene"));
    ChoiceBar->addWidget(CheckBox_Scenes);

    Panel_Control = named<QWidget>("Panel_Control");
    Track = named<QSlider>("Track", Qt::Horizontal);
    // A placeholder range; FormShow sets the real maximum once a video is open.
    Track->setRange(0, 10);
    Track->setValue(0);
    Track->setTickInterval(1);
    Track->setTickPosition(QSlider::TicksBelow);
    auto *trackLayout = new QHBoxLayout(Panel_Control);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    trackLayout->addWidget(Track);

    Panel_Boutons = named<QWidget>("Panel_Boutons");
    OKBtn = named<QPushButton>("OKBtn", QStringLiteral("OK"));
    CancelBtn = named<QPushButton>("CancelBtn", QStringLiteral("Cancel"));
    CancelBtn->setAutoDefault(false);
    auto *buttonLayout = new QHBoxLayout(Panel_Boutons);
    buttonLayout->addStretch();
    buttonLayout->addWidget(OKBtn);
    buttonLayout->addWidget(CancelBtn);
    buttonLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    // The dialog is held at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ToolBar1);
    layout->addWidget(ChoiceBar);
    layout->addWidget(Panel_Control);
    layout->addWidget(Panel_Boutons);
    StatusLine = named<QStatusBar>("StatusLine");
    StatusLine->setSizeGripEnabled(false);
    layout->addWidget(StatusLine);
    OKBtn->setDefault(true);

    openAVI = named<QFileDialog>("openAVI", this, QStringLiteral("Open an AVI File"));
    openAVI->setOption(QFileDialog::DontUseNativeDialog);
    openAVI->setAcceptMode(QFileDialog::AcceptOpen);
    openAVI->setFileMode(QFileDialog::ExistingFile);
    openAVI->setNameFilters(
        {QStringLiteral("Videos (*.avi *.mp4 *.m4v *.mov *.mkv *.webm *.ts *.mts *.m2ts)"),
         QStringLiteral("AVI Files (*.avi)"), QStringLiteral("All Files (*)")});

    SaveImages = named<QFileDialog>("SaveImages", this, QStringLiteral("Save Images as"));
    SaveImages->setOption(QFileDialog::DontUseNativeDialog);
    SaveImages->setAcceptMode(QFileDialog::AcceptSave);
    SaveImages->setFileMode(QFileDialog::AnyFile);
    // The order matters: Button1Click picks the saver by the position of the selected filter, the
    // first being GIF and the fifth animated GIF. It cannot go by extension, as two filters share
    // *.gif. A filter moved or inserted here needs the same change there.
    SaveImages->setNameFilters(
        {QStringLiteral("CompuServe GIF Image (*.gif)"),
         QStringLiteral("Fichier image JPEG (*.jpg)"), QStringLiteral("Bitmaps (*.bmp)"),
         QStringLiteral("PNG Image (*.png)"), QStringLiteral("Animated GIF (*.gif)")});
}

void TOKBottomDlg::connectControls()
{
    connect(Track, &QSlider::valueChanged, this, &TOKBottomDlg::TrackChange);
    connect(Button1, &QPushButton::clicked, this, &TOKBottomDlg::Button1Click);
    connect(Btn_First, &QPushButton::clicked, this, &TOKBottomDlg::Btn_FirstClick);
    connect(Btn_prev, &QPushButton::clicked, this, &TOKBottomDlg::Btn_prevClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TOKBottomDlg::Btn_StopClick);
    connect(Btn_Pause, &QPushButton::clicked, this, &TOKBottomDlg::Btn_PauseClick);
    connect(Btn_Play, &QPushButton::clicked, this, &TOKBottomDlg::Btn_PlayClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TOKBottomDlg::Btn_NextClick);
    connect(Btn_Last, &QPushButton::clicked, this, &TOKBottomDlg::Btn_LastClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(captureWindow, &TForm5::FormHide, this, &TOKBottomDlg::CaptureWindowHidden);
    connect(player, &TDCAVIPlayer::frameDrawn, this, &TOKBottomDlg::followPlayback);
    connect(player, &TDCAVIPlayer::playsWithoutSound, this, &TOKBottomDlg::PlaysWithoutSound);
    // A playback also ends by itself (at the end of the range, or when a grab takes the
    // player); the buttons are brought up to date once the player's tick has finished.
    player->OnStop = [this](TDCAVIPlayer *) {
        QMetaObject::invokeMethod(this, &TOKBottomDlg::PlaybackStopped, Qt::QueuedConnection);
    };
}

void TOKBottomDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Without this return, each would ask for a video again.
    if (event->spontaneous())
        return;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

// Runs at each showing and starts by forgetting the previous video, so cancelling the file dialog
// leaves the extraction and playback controls disabled.
void TOKBottomDlg::FormShow()
{
    videoOpen = false;
    toldWithoutSound = false;
    StatusLine->clearMessage();
    // The guard refreshes the buttons on every way out, including the early returns, after
    // videoOpen has its final value.
    const auto statesAfterwards = qScopeGuard([this] { updateButtonStates(); });
    if (openAVI->exec() != QDialog::Accepted)
        return;
    const QString fileName = openAVI->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    // The player fails silently; the user is told why the file cannot be shown, and the
    // dialog stays as it was.
    if (const QString failure = aviOpenFailure(fileName); !failure.isEmpty()) {
        ui::showErrorBox(this,
                         QStringLiteral("\"%1\" could not be opened as an AVI video: %2")
                             .arg(QDir::toNativeSeparators(fileName), failure));
        return;
    }
    player->SetFileName(fileName);
    videoOpen = player->FrameCount() > 0;
    // Beside the dialog and on top, so neither the dialog nor the main window hides the video;
    // a file the player could not open shows nothing.
    if (videoOpen)
        captureWindow->showBeside(this);
    // The maximum is the frame count itself: 250 frames give a track from 0 to 250. The last
    // position lies one past the final frame, which is what an exclusive end of range needs.
    Track->setMaximum(player->FrameCount());
    Track->setValue(player->Position());
}

void TOKBottomDlg::CaptureWindowHidden()
{
    // The capture window may also be hidden while the dialog is not showing; there is nothing to
    // reject then.
    if (isVisible())
        reject();
}

// Both fields take the new position, so moving the track replaces a range typed earlier.
// UpdateButtons may set the track again, but QSlider emits valueChanged only for a different
// value, so the calls stop once track and player agree.
void TOKBottomDlg::TrackChange()
{
    player->SetPosition(Track->value());
    const QString position = QString::number(player->Position());
    Edit1->setText(position);
    Edit2->setText(position);
    UpdateButtons();
}

void TOKBottomDlg::followPlayback(int frame)
{
    // Frames drawn for a grab also arrive here; with following false they leave the track alone.
    if (following && player->Active())
        Track->setValue(frame);
}

void TOKBottomDlg::PlaybackStopped()
{
    // A playback started since then ends with a notice of its own.
    if (player->Active())
        return;
    // Only the dialog's own playback brings the track to where the player stopped. After a grab
    // just the buttons are refreshed, so the track and the range fields keep their values.
    if (std::exchange(following, false))
        UpdateButtons();
    else
        updateButtonStates();
}

void TOKBottomDlg::PlaysWithoutSound(const QString &reason)
{
    // Every pass of a playback tries the sound again; the user is told only once.
    if (std::exchange(toldWithoutSound, true))
        return;
    StatusLine->showMessage(reason + QStringLiteral(": this video plays without sound."));
}

// The states are worked out before the track moves; if the move changes the value, TrackChange
// comes back here and works them out again for the new position.
void TOKBottomDlg::UpdateButtons()
{
    updateButtonStates();
    Track->setValue(player->Position());
}

// Stepping needs an open, idle video and room to move: at 0 of 250 only the two forward buttons
// are enabled, at 250 only the two backward ones. The range fields, the choices and the track
// depend on the open video alone and stay enabled during playback.
void TOKBottomDlg::updateButtonStates()
{
    const bool playing = player->Active();
    const bool stopped = videoOpen && !playing;
    const int position = Track->value();
    Btn_Play->setEnabled(stopped);
    Btn_Stop->setEnabled(videoOpen && playing);
    Btn_Pause->setEnabled(videoOpen && playing);
    Btn_First->setEnabled(stopped && position > Track->minimum());
    Btn_prev->setEnabled(stopped && position > Track->minimum());
    Btn_Next->setEnabled(stopped && position < Track->maximum());
    Btn_Last->setEnabled(stopped && position < Track->maximum());
    for (QWidget *range : std::initializer_list<QWidget *> {Button1, Edit1, Edit2, Track,
                                                            Edit_Every, CheckBox_Scenes})
        range->setEnabled(videoOpen);
}

void TOKBottomDlg::Btn_PlayClick()
{
    player->Play(Track->value(), Track->maximum(), 1);
    // Taken from the player instead of assumed, so a playback that did not start is not followed.
    following = player->Active();
    UpdateButtons();
}

void TOKBottomDlg::Btn_PauseClick()
{
    // Cleared before stopping, so the queued PlaybackStopped only refreshes buttons; the track is
    // brought to the pause position below.
    following = false;
    player->Stop();
    UpdateButtons();
}

void TOKBottomDlg::Btn_StopClick()
{
    following = false;
    player->Stop();
    // The track may already stand at the first frame while the player is elsewhere (a
    // playback that drew nothing yet); the player is sent there all the same.
    if (Track->value() == Track->minimum())
        TrackChange();
    else
        Track->setValue(Track->minimum());
    UpdateButtons();
}

void TOKBottomDlg::Btn_prevClick()
{
    // The player is not called directly: the slider's change signal moves it. QSlider keeps the
    // value within its range, so a step beyond either end changes nothing.
    Track->setValue(Track->value() - 1);
    UpdateButtons();
}

void TOKBottomDlg::Btn_FirstClick()
{
    Track->setValue(Track->minimum());
    UpdateButtons();
}

void TOKBottomDlg::Btn_NextClick()
{
    Track->setValue(Track->value() + 1);
    UpdateButtons();
}

void TOKBottomDlg::Btn_LastClick()
{
    // This is the position after the final frame, the same value Btn_PlayClick passes as the end
    // of playback.
    Track->setValue(Track->maximum());
    UpdateButtons();
}
