/*
 * Brings the main window up, takes it down again and ties its controls to their commands. The
 * constructor builds the widgets, connects them, then starts the AVI file services and registers
 * the compression dialog; the destructor ends and withdraws those. A command reached by button,
 * menu, pop-up menu or key ends in the same slot. The list's signals also keep pictureList in step
 * with dragged rows and tell the user's selections from the program's.
 */
#include "app/form1.h"

#include "app/preview_image.h"
#include "ui/message_box.h"
#include "vfw/avifile.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , imageExport(this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(ui::applicationTitle));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);
    setAcceptDrops(true);
    createToolBars();
    createClientArea();
    createMenus();
    buildPopupMenu();
    // Must follow the four builders: it uses the buttons, list, menus and actions they create.
    connectControls();
    resize(905, 459);
    // The settings start from their member initialisers.
    vfw::AVIFileInit();
    ScratchFileName = scratchFile.fileName();
    // The registered pointer is to a member of this window, so the destructor has to withdraw it
    // before the member goes.
    vfw::setCompressionProvider(&compressionDialog);
    InitFormMenu();
}

TForm1::~TForm1()
{
    // The scratch file goes first, then the AVI file services end, then the lists go.
    scratchFile.remove();
    vfw::AVIFileExit();
    // Only this window's own provider is withdrawn; one registered since by other code stays in
    // place.
    if (vfw::compressionProvider() == &compressionDialog)
        vfw::setCompressionProvider(nullptr);
}

void TForm1::connectControls()
{
    connect(Btn_Add, &QPushButton::clicked, this, &TForm1::Btn_AddClick);
    connect(Btn_Del, &QPushButton::clicked, this, &TForm1::Btn_DelClick);
    connect(Btn_Up, &QPushButton::clicked, this, &TForm1::Btn_UpClick);
    connect(Btn_Down, &QPushButton::clicked, this, &TForm1::Btn_DownClick);
    connect(Btn_Prop, &QPushButton::clicked, this, &TForm1::Btn_PropClick);
    connect(Btn_Fx, &QPushButton::clicked, this, &TForm1::Btn_FxClick);
    connect(Btn_Avi, &QPushButton::clicked, this, &TForm1::Btn_AviClick);
    connect(Btn_Create, &QPushButton::clicked, this, &TForm1::Btn_CreateClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TForm1::Btn_CancelClick);
    connect(Btn_Repetition, &QPushButton::clicked, this, &TForm1::Btn_RepetitionClick);
    // Enter in the count field is the Repetition button, when that button may be pressed.
    connect(Edit4, &QLineEdit::returnPressed, this, [this] {
        if (Btn_Repetition->isEnabled())
            Btn_RepetitionClick();
    });
    // A drag in the list moves its rows; the pictures and counts follow.
    connect(ListBox1->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int before) {
                // The three numbers count rows as they stood before the move: dragging the top row
                // of three to the end gives 0, 0 and 3. Up and Down take a row out and insert it
                // again, which sends no rowsMoved, so they change pictureList themselves.
                pictureList.moveRows(first, last, before);
                InitFormMenu();
            });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        // The flag is set while selectProgrammatically runs, and the signal arrives within that
        // call, so the program's own changes do not reach ListBox1Click.
        if (!programSelecting)
            ListBox1Click();
    });
    // The Delete key itself: the platform's "delete" sequence also holds Ctrl+D here, which
    // would make "Remove Image(s)" ambiguous while the list has the focus.
    auto *deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), ListBox1, nullptr, nullptr,
                                    Qt::WidgetShortcut);
    // WidgetShortcut limits the key to the list having the focus, so Delete in the count field
    // still edits its text.
    connect(deleteKey, &QShortcut::activated, this, &TForm1::Btn_DelClick);

    connect(File1, &QMenu::aboutToShow, this, &TForm1::FileMenuOpening);
    connect(Options1, &QMenu::aboutToShow, this, &TForm1::OptionsMenuOpening);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenuOpening);
    for (QWidget *source : {static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(ScrollBox1),
                            static_cast<QWidget *>(Image1), static_cast<QWidget *>(Edit4),
                            static_cast<QWidget *>(ToolBar2)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position is relative to the widget that sent the signal, so that widget is passed
        // along with it.
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint &position) { showPopupMenu(source, position); });
    }

    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(Open1, &QAction::triggered, this, &TForm1::Btn_AddClick);
    connect(OpenShow1, &QAction::triggered, this, &TForm1::OpenShowClick);
    connect(SaveShow1, &QAction::triggered, this, &TForm1::SaveShowClick);
    connect(CreateAVI1, &QAction::triggered, this, &TForm1::Btn_CreateClick);
    connect(SaveImageAs1, &QAction::triggered, this, &TForm1::SaveImageAsClick);
    // Exit goes through close(), so closeEvent can hold it back while a run is going.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(SpecialEffects1, &QAction::triggered, this, &TForm1::Btn_FxClick);
    connect(Properties1, &QAction::triggered, this, &TForm1::Btn_PropClick);
    connect(MoveUp1, &QAction::triggered, this, &TForm1::Btn_UpClick);
    connect(FitToWindow1, &QAction::toggled, this, &TForm1::FitToWindowClick);
    connect(MoveDown1, &QAction::triggered, this, &TForm1::Btn_DownClick);
    connect(SortByTimeTaken1, &QAction::triggered, this, &TForm1::SortByTimeTakenClick);
    connect(RemoveImages1, &QAction::triggered, this, &TForm1::Btn_DelClick);
    connect(AVIExtractor1, &QAction::triggered, this, &TForm1::Btn_AviClick);
    connect(Pictoreel1, &QAction::triggered, this, &TForm1::AboutClick);
    connect(Help1, &QAction::triggered, this, &TForm1::HelpClick);

    connect(AddImages2, &QAction::triggered, this, &TForm1::Btn_AddClick);
    connect(RemoveImages2, &QAction::triggered, this, &TForm1::Btn_DelClick);
    connect(Up2, &QAction::triggered, this, &TForm1::Btn_UpClick);
    connect(Down2, &QAction::triggered, this, &TForm1::Btn_DownClick);
    connect(Properties2, &QAction::triggered, this, &TForm1::Btn_PropClick);
    connect(FX2, &QAction::triggered, this, &TForm1::Btn_FxClick);
    connect(AVIExtractor2, &QAction::triggered, this, &TForm1::Btn_AviClick);
    connect(SaveImageAs2, &QAction::triggered, this, &TForm1::SaveImageAsClick);
    connect(CreateAVI2, &QAction::triggered, this, &TForm1::Btn_CreateClick);
    connect(MotionTransition2, &QAction::triggered, this, &TForm1::MotionTransitionClick);
    connect(Preview2, &QAction::triggered, this, &TForm1::PreviewClick);
}

// Failures derived from std::exception stop here, so the caller gets no sign of them; one that
// must know sets a flag as the command's last step, as Btn_AddClick does. What the command did
// before throwing stays done.
void TForm1::reportingErrors(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &failure) {
        ui::showErrorBox(this, QString::fromStdString(failure.what()));
    }
}
