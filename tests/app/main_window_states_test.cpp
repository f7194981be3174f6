/*
 * Checks which buttons and menu items of the main window can be used, with an empty list and with
 * a filled one. The fixture adds one picture and compares the enabled states with a single flag,
 * and the cases call it before and after the list changes. Other cases compare captions and
 * shortcuts, press the shortcuts to see which window opens, and open the context menu of the list
 * through a real event.
 */
#include "tests/app/window_driver.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class EnabledStates : public MainWindowTest
{
protected:
    void fillList()
    {
        writePicture("one.bmp", {16, 16}, Qt::red);
        addThroughDialog({"one.bmp"});
    }

    // Controls that need a picture must match notEmpty, while adding, opening, help and the AVI
    // tools must stay enabled either way. A new control belongs in one of these groups, or its
    // state goes unchecked here.
    void expectNotEmptyStates(bool notEmpty)
    {
        for (QPushButton *button : {form.Btn_Del, form.Btn_Up, form.Btn_Down, form.Btn_Prop,
                                    form.Btn_Fx, form.Btn_Create, form.Btn_Repetition})
            EXPECT_EQ(button->isEnabled(), notEmpty) << button->objectName().toStdString();
        for (QPushButton *button : {form.Btn_Add, form.Btn_Avi})
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_TRUE(form.Edit4->isEnabled());

        // Emitting the signal runs whatever the window does before a menu opens, without showing
        // the menu. The item states are read only after that, so that they reflect the list as it
        // is now.
        emit form.File1->aboutToShow();
        emit form.Options1->aboutToShow();
        emit form.PopupMenu1->aboutToShow();
        for (QAction *item :
             {form.New1, form.CreateAVI1, form.SaveImageAs1, form.SpecialEffects1, form.Properties1,
              form.MoveUp1, form.MoveDown1, form.RemoveImages1, form.RemoveImages2, form.Up2,
              form.Down2, form.Properties2, form.FX2, form.SaveImageAs2, form.CreateAVI2})
            EXPECT_EQ(item->isEnabled(), notEmpty) << item->objectName().toStdString();
        for (QAction *item : {form.Open1, form.Exit1, form.AVIExtractor1, form.AddImages2,
                              form.AVIExtractor2, form.Pictoreel1, form.Help1})
            EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    }
};

TEST_F(EnabledStates, FollowTheList)
{
    expectNotEmptyStates(false);
    fillList();
    expectNotEmptyStates(true);
    // New empties the list again, so the same controls must go back to disabled.
    form.New1->trigger();
    expectNotEmptyStates(false);
}

TEST_F(EnabledStates, MenusCarryTheirItemsAndShortcuts)
{
    const auto captions = [](QMenu *menu) {
        QStringList texts;
        for (QAction *item : menu->actions())
            texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return texts;
    };
    EXPECT_EQ(captions(form.File1),
              (QStringList {"New", "Open", "Open show…", "Save show…", "Create AVI",
                            "Save Image as...", "-", "Exit"}));
    EXPECT_EQ(
        captions(form.Options1),
        (QStringList {"Special Effects", "Properties", "Move Up", "Move Down", "Sort by time taken",
                      "Remove Image(s)", "AVI Extractor", "-", "Fit to window"}));
    EXPECT_EQ(captions(form.About1), (QStringList {"Pictoreel", "Help"}));
    EXPECT_EQ(captions(form.PopupMenu1),
              (QStringList {"Add Images", "Remove Images", "Up", "Down", "Properties", "FX",
                            "Motion and transition…", "Preview", "-", "AVI Extractor",
                            "Save Image as", "Create AVI"}));
    EXPECT_EQ(form.CreateAVI1->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form.SpecialEffects1->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.Properties1->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(form.RemoveImages1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_EQ(form.AVIExtractor1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(form.Help1->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(EnabledStates, ShortcutsDoNothingOnAnEmptyList)
{
    // Each key is pressed twice over the test: first with an empty list, where no window may open,
    // then with one entry, where the named window must.
    const struct
    {
        Qt::Key key;
        const char *window; // once the list has an entry
    } rows[]
        = {{Qt::Key_F5, "TOKBottomDlg2"}, {Qt::Key_F6, "Frm_Prop"}, {Qt::Key_F9, "SaveAviDialog"}};
    for (const auto &row : rows)
        pressExpecting(&form, QKeySequence(row.key), {});
    // The help window is always there.
    pressExpecting(&form, QKeySequence(Qt::Key_F1), {"Form6"});

    fillList();
    for (const auto &row : rows)
        pressExpecting(&form, QKeySequence(row.key), {QLatin1String(row.window)});
}

TEST_F(EnabledStates, PopupMenuOpensOnTheList)
{
    fillList();
    QStringList enabled;
    bool shown = false;
    // Read and closed from inside the menu's own event loop, or after it was merely shown.
    const auto readPopup = [&] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = true;
            for (QAction *item : popup->actions())
                if (item->isEnabled() && !item->isSeparator())
                    enabled.append(item->text());
            popup->close();
        }
    };
    // With an interval of 0 the timer fires whenever an event loop runs, including the loop of a
    // menu that blocks until it is closed. Without it such a menu would hold sendEvent below
    // forever.
    QTimer watchdog;
    watchdog.setInterval(0);
    QObject::connect(&watchdog, &QTimer::timeout, readPopup);
    watchdog.start();
    const QPoint place = form.ListBox1->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, place,
                            form.ListBox1->viewport()->mapToGlobal(place));
    QApplication::sendEvent(form.ListBox1->viewport(), &event);
    // Covers a menu that was only shown, where sendEvent returns at once and the timer has had no
    // turn. If the timer has already closed the menu, there is no active popup and nothing is read
    // twice.
    readPopup();
    ASSERT_TRUE(shown);
    // The popup has twelve entries, one of them a separator, so with a picture in the list all
    // eleven real items are enabled.
    EXPECT_EQ(enabled.size(), 11) << enabled.join(u',').toStdString();
}

} // namespace
