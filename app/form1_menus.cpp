// Enabled states: the tool buttons follow the list after every list command, each menu is
// brought up to date when it opens.
#include "app/form1.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

void enableWhenNotEmpty(std::initializer_list<QAction *> items, bool notEmpty)
{
    for (QAction *item : items)
        item->setEnabled(notEmpty);
}

} // namespace

void TForm1::InitFormMenu()
{
    const bool notEmpty = !pictureList.isEmpty();
    Btn_Add->setEnabled(true);
    Btn_Avi->setEnabled(true);
    for (QPushButton *button :
         {Btn_Del, Btn_Up, Btn_Down, Btn_Prop, Btn_Fx, Btn_Create, Btn_Repetition})
        button->setEnabled(notEmpty);
    // A shortcut acts only on an enabled item, so the menus are brought up to date here as
    // well as when they open: F5, F6, F9 and Ctrl+D must do nothing on an empty list.
    applyMenuRules();
    updateListStatus();
    showMovingMarks();
}

void TForm1::applyMenuRules()
{
    FileMenuOpening();
    OptionsMenuOpening();
    PopupMenuOpening();
}

void TForm1::FileMenuOpening()
{
    Open1->setEnabled(true);
    OpenShow1->setEnabled(true);
    Exit1->setEnabled(true);
    enableWhenNotEmpty({New1, CreateAVI1, SaveImageAs1, SaveShow1}, !pictureList.isEmpty());
}

void TForm1::OptionsMenuOpening()
{
    AVIExtractor1->setEnabled(true);
    enableWhenNotEmpty(
        {SpecialEffects1, Properties1, MoveUp1, MoveDown1, SortByTimeTaken1, RemoveImages1},
        !pictureList.isEmpty());
}

void TForm1::PopupMenuOpening()
{
    AddImages2->setEnabled(true);
    AVIExtractor2->setEnabled(true);
    enableWhenNotEmpty(
        {RemoveImages2, Up2, Down2, Properties2, FX2, MotionTransition2, SaveImageAs2, CreateAVI2},
        !pictureList.isEmpty());
}

void TForm1::showPopupMenu(QWidget *source, const QPoint &position)
{
    PopupMenu1->popup(source->mapToGlobal(position));
}
