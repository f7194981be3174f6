#include "tests/app/window_driver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Qt's complaint about two actions or shortcuts that claim the same keys, seen while a test
// presses keys.
QStringList ambiguityWarnings;

void collectAmbiguities(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("Ambiguous shortcut")))
        ambiguityWarnings << message;
}

class Shortcuts : public MainWindowTest
{
protected:
    Shortcuts()
    {
        for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
            writePicture(name, {16, 16}, Qt::green);
        addThroughDialog({"a.bmp", "b.bmp", "c.bmp"});
        previousHandler = qInstallMessageHandler(collectAmbiguities);
        ambiguityWarnings.clear();
    }
    ~Shortcuts() override { qInstallMessageHandler(previousHandler); }

    QtMessageHandler previousHandler = nullptr;
};

struct WindowShortcut
{
    QKeySequence keys;
    QStringList windows; // the modal windows that come up, in the order they are shown
};

TEST_F(Shortcuts, EveryWindowShortcutOpensItsWindowOnceWhereverTheFocusIs)
{
    const WindowShortcut rows[] = {
        {Qt::Key_F1, {"Form6"}},
        {Qt::Key_F5, {"TOKBottomDlg2"}},
        {Qt::Key_F6, {"Frm_Prop"}},
        {Qt::Key_F9, {"SaveAviDialog"}},
        // The extractor asks for its file as it opens.
        {QKeySequence(Qt::CTRL | Qt::Key_E), {"OKBottomDlg", "openAVI"}},
    };
    for (QWidget *focus :
         {static_cast<QWidget *>(form.ListBox1), static_cast<QWidget *>(form.Edit4)}) {
        SCOPED_TRACE("focus in " + focus->objectName().toStdString());
        for (const WindowShortcut &row : rows)
            pressExpecting(focus, row.keys, row.windows);
    }
    EXPECT_EQ(ambiguityWarnings, QStringList());
}

TEST_F(Shortcuts, CtrlDRemovesTheSelectionOnceAlsoFromTheList)
{
    selectEntries({2});
    pressExpecting(form.ListBox1, QKeySequence(Qt::CTRL | Qt::Key_D), {});
    EXPECT_EQ(entryNames(), (QStringList {"a.bmp", "b.bmp"}));
    selectEntries({0});
    pressExpecting(form.Edit4, QKeySequence(Qt::CTRL | Qt::Key_D), {});
    EXPECT_EQ(entryNames(), QStringList {"b.bmp"});
    // The Delete key works in the list only.
    pressExpecting(form.Edit4, QKeySequence(Qt::Key_Delete), {});
    EXPECT_EQ(entryNames(), QStringList {"b.bmp"});
    selectEntries({0});
    pressExpecting(form.ListBox1, QKeySequence(Qt::Key_Delete), {});
    EXPECT_EQ(entryNames(), QStringList());
    EXPECT_EQ(ambiguityWarnings, QStringList());
}

} // namespace
