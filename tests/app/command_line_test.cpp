#include "app/start_up.h"
#include "tests/app/window_driver.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

namespace {

class CommandLine : public MainWindowTest
{
protected:
    CommandLine() { QDir::setCurrent(folder.path()); }
    ~CommandLine() override { QDir::setCurrent(previousFolder); }

    // The main window started with these arguments after the program's name.
    void startWith(const QStringList &arguments)
    {
        QCommandLineParser parser;
        describeCommandLine(parser);
        ASSERT_TRUE(parser.parse(QStringList {"pictoreel"} + arguments))
            << parser.errorText().toStdString();
        addFilesOnceRunning(form, commandLineFiles(parser));
        QApplication::processEvents();
    }

    const QString previousFolder = QDir::currentPath();
};

TEST_F(CommandLine, NamedPicturesAreAddedInTheOrderGiven)
{
    writePicture("b.bmp", {20, 10}, Qt::red);
    writePicture("a.jpg", {30, 16}, Qt::green);
    QDir(folder.path()).mkdir("sub");
    writePicture("sub/-dash.bmp", {8, 8}, Qt::blue);
    // Relative names are taken from the folder the program starts in; after "--" a name that
    // looks like an option is a file.
    startWith({"b.bmp", folder.file("a.jpg"), "--", "sub/-dash.bmp"});
    EXPECT_EQ(entryNames(), (QStringList {"b.bmp", "a.jpg", "-dash.bmp"}));
    // The end of the add ran: the first entry is selected, and the frame size is that of the
    // preview, which shows the last picture added.
    EXPECT_TRUE(form.ListBox1->item(0)->isSelected());
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 8);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 8);
}

TEST_F(CommandLine, AFileThatCannotBeReadIsReportedAndEndsTheAdd)
{
    writePicture("good.bmp", {8, 8}, Qt::red);
    QFile text(folder.file("notes.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    writePicture("later.bmp", {8, 8}, Qt::blue);

    const QString message = errorBoxDuring([&] {
        startWith({"good.bmp", "notes.avi", "later.bmp"});
    });
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder.file("notes.avi"))))
        << message.toStdString();
    EXPECT_EQ(entryNames(), QStringList {"good.bmp"});
}

TEST_F(CommandLine, NoFilesLeavesTheListEmpty)
{
    startWith({});
    EXPECT_TRUE(entryNames().isEmpty());
}

TEST(ProgramStart, MakesBothWindowsAndShowsOnlyTheMainOne)
{
    const ProgramWindows windows = openProgramWindows();
    ASSERT_TRUE(windows.form1 && windows.form5);
    EXPECT_TRUE(windows.form1->isVisible());
    EXPECT_FALSE(windows.form5->isVisible());
    EXPECT_EQ(frameCaptureWindow(), windows.form5.get());
}

} // namespace
