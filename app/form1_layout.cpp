// Building the main window: tool bars, list and preview, progress and status bars, menus.
#include "app/form1.h"
#include "app/preview_image.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The bar is returned without a parent; addToolBar later hands it to the window. Neither movable
// nor floatable, it stays in the row createToolBars gives it.
QToolBar *fixedToolBar(const char *name)
{
    auto *bar = new QToolBar;
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(29);
    bar->setMovable(false);
    bar->setFloatable(false);
    // PreventContextMenu swallows the right click here instead of passing it to the main window,
    // whose own menu could hide the bars. For ToolBar2, connectControls later replaces this policy
    // with the one that opens the pop-up menu.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    return bar;
}

QPushButton *toolButton(QToolBar *bar, const char *name, const char *caption, QSize size)
{
    auto *button = new QPushButton(QLatin1String(caption));
    button->setObjectName(QLatin1String(name));
    // At least the designed size; wider when the caption needs it.
    button->setMinimumSize(size);
    // Sets the minimum and maximum height together but leaves the width free to grow: a 90 by 22
    // button stays 22 high and may become wider than 90.
    button->setFixedHeight(size.height());
    bar->addWidget(button);
    return button;
}

// The menu owns the action returned here. The caption is read as Latin-1, so text outside that set
// has to be put in afterwards with setText. An empty shortcut leaves the action without a key.
QAction *menuItem(QMenu *menu, const char *name, const char *caption,
                  const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void TForm1::createToolBars()
{
    ToolBar1 = fixedToolBar("ToolBar1");
    const QSize buttonSize(90, 22);
    Btn_Add = toolButton(ToolBar1, "Btn_Add", "Add Images", buttonSize);
    Btn_Del = toolButton(ToolBar1, "Btn_Del", "Remove Images", buttonSize);
    Btn_Up = toolButton(ToolBar1, "Btn_Up", "Up", buttonSize);
    Btn_Down = toolButton(ToolBar1, "Btn_Down", "Down", buttonSize);
    Btn_Prop = toolButton(ToolBar1, "Btn_Prop", "Properties", buttonSize);
    Btn_Fx = toolButton(ToolBar1, "Btn_Fx", "FX", buttonSize);
    Btn_Avi = toolButton(ToolBar1, "Btn_Avi", "AVI Extractor", buttonSize);
    Btn_Create = toolButton(ToolBar1, "Btn_Create", "Create AVI", buttonSize);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // The break starts a second row; without it ToolBar2 would be placed beside ToolBar1.
    addToolBarBreak(Qt::TopToolBarArea);

    ToolBar2 = fixedToolBar("ToolBar2");
    Edit4 = new QLineEdit;
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setFixedSize(84, 21);
    // Limits the length only: 999 is the highest count that fits, but letters fit too, so
    // Btn_RepetitionClick still has to check the text.
    Edit4->setMaxLength(3);
    Edit4->setToolTip(
        QStringLiteral("Images only appearing once in the list but many times in the avi file"));
    ToolBar2->addWidget(Edit4);
    Btn_Repetition = toolButton(ToolBar2, "Btn_Repetition", "Repetition", QSize(68, 21));
    addToolBar(Qt::TopToolBarArea, ToolBar2);
}

void TForm1::createClientArea()
{
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedWidth(150);
    // Several rows may be selected while one is current. Removal works on the selected rows, Up
    // and Down on the current one.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging reorders the pictures as Up and Down do.
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    ListBox1->setUniformItemSizes(true);
    QFont listFont(QStringLiteral("MS Sans Serif"));
    listFont.setPointSize(10);
    ListBox1->setFont(listFont);
    ListBox1->setToolTip(QStringLiteral("Images that will compose the avi file"));

    Image1 = new PreviewImage;
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidget(Image1);
    // The preview keeps its own size and scrolls when larger than the area. This matches
    // FitToWindow1, which starts unchecked; FitToWindowClick changes the setting later.
    ScrollBox1->setWidgetResizable(false);

    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Btn_Cancel = new QPushButton(QStringLiteral("Cancel"));
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setFixedHeight(21);
    // Hidden explicitly, it stays hidden when the window is shown; RunLock shows it for the length
    // of a run.
    Btn_Cancel->hide();

    auto *client = new QWidget;
    auto *rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(ListBox1);
    // Only the preview has a stretch factor, so it takes the width the list leaves: 755 of the
    // opening 905.
    columns->addWidget(ScrollBox1, 1);
    rows->addLayout(columns, 1);
    auto *progressRow = new QHBoxLayout;
    progressRow->setSpacing(0);
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(Btn_Cancel);
    rows->addLayout(progressRow);
    // Puts the whole tree of widgets under the window, which deletes them; the member pointers own
    // nothing.
    setCentralWidget(client);

    auto *panel = new QLabel(QStringLiteral("Pictoreel"));
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFixedWidth(50);
    statusBar()->addWidget(panel);
    ListStatus = new QLabel;
    ListStatus->setObjectName(QStringLiteral("ListStatus"));
    statusBar()->addWidget(ListStatus);
    RunStatus = new QLabel;
    RunStatus->setObjectName(QStringLiteral("RunStatus"));
    statusBar()->addWidget(RunStatus, 1);
}

void TForm1::createMenus()
{
    File1 = menuBar()->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = menuItem(File1, "New1", "New");
    Open1 = menuItem(File1, "Open1", "Open");
    // The ellipsis is not a Latin-1 character, so the caption is left empty here and set
    // separately.
    OpenShow1 = menuItem(File1, "OpenShow1", "");
    OpenShow1->setText(QStringLiteral("Open show…"));
    SaveShow1 = menuItem(File1, "SaveShow1", "");
    SaveShow1->setText(QStringLiteral("Save show…"));
    CreateAVI1 = menuItem(File1, "CreateAVI1", "Create AVI", Qt::Key_F9);
    SaveImageAs1 = menuItem(File1, "SaveImageAs1", "Save Image as...");
    File1->addSeparator();
    Exit1 = menuItem(File1, "Exit1", "Exit");

    Options1 = menuBar()->addMenu(QStringLiteral("Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    SpecialEffects1 = menuItem(Options1, "SpecialEffects1", "Special Effects", Qt::Key_F5);
    Properties1 = menuItem(Options1, "Properties1", "Properties", Qt::Key_F6);
    MoveUp1 = menuItem(Options1, "MoveUp1", "Move Up");
    MoveDown1 = menuItem(Options1, "MoveDown1", "Move Down");
    SortByTimeTaken1 = menuItem(Options1, "SortByTimeTaken1", "Sort by time taken");
    RemoveImages1 = menuItem(Options1, "RemoveImages1", "Remove Image(s)", Qt::CTRL | Qt::Key_D);
    AVIExtractor1 = menuItem(Options1, "AVIExtractor1", "AVI Extractor", Qt::CTRL | Qt::Key_E);
    Options1->addSeparator();
    FitToWindow1 = menuItem(Options1, "FitToWindow1", "Fit to window");
    // Each trigger now flips the check mark and emits toggled, which calls FitToWindowClick with
    // the new state.
    FitToWindow1->setCheckable(true);

    About1 = menuBar()->addMenu(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
    Pictoreel1 = menuItem(About1, "Pictoreel1", "Pictoreel");
    Help1 = menuItem(About1, "Help1", "Help", Qt::Key_F1);
}

// These entries carry no keys: giving one the key of a menu bar action would make that key
// ambiguous, and neither action would run.
void TForm1::buildPopupMenu()
{
    // As a child of the window the menu is deleted with it, and RunLock finds its actions through
    // findChildren to disable them during a run.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddImages2 = menuItem(PopupMenu1, "AddImages2", "Add Images");
    RemoveImages2 = menuItem(PopupMenu1, "RemoveImages2", "Remove Images");
    Up2 = menuItem(PopupMenu1, "Up2", "Up");
    Down2 = menuItem(PopupMenu1, "Down2", "Down");
    Properties2 = menuItem(PopupMenu1, "Properties2", "Properties");
    FX2 = menuItem(PopupMenu1, "FX2", "FX");
    MotionTransition2 = menuItem(PopupMenu1, "MotionTransition2", "");
    MotionTransition2->setText(QStringLiteral("Motion and transition…"));
    Preview2 = menuItem(PopupMenu1, "Preview2", "Preview");
    PopupMenu1->addSeparator();
    AVIExtractor2 = menuItem(PopupMenu1, "AVIExtractor2", "AVI Extractor");
    SaveImageAs2 = menuItem(PopupMenu1, "SaveImageAs2", "Save Image as");
    CreateAVI2 = menuItem(PopupMenu1, "CreateAVI2", "Create AVI");
}
