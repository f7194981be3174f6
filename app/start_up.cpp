/*
 * Covers start-up from the command line to the first files in the list. The parser must be
 * described and run before commandLineFiles() reads it, and the windows must exist before files
 * are queued for them.
 */
#include "app/start_up.h"

#include <QCoreApplication>
#include <QFileInfo>

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Turns still pictures into AVI videos."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Pictures to add to the list."),
                                 QStringLiteral("[files...]"));
}

QStringList commandLineFiles(const QCommandLineParser &parser)
{
    QStringList files;
    for (const QString &name : parser.positionalArguments())
        files << QFileInfo(name).absoluteFilePath();
    return files;
}

ProgramWindows openProgramWindows()
{
    // Start-up windows in creation order: TForm1, TAboutBox, TForm6, TFrm_Prop, TOKBottomDlg,
    // TForm5, each made right after the one before it.
    ProgramWindows windows;
    // If making the second window throws, the first is destroyed on the way out without having
    // been shown.
    windows.form1 = std::make_unique<TForm1>();
    windows.form5 = std::make_unique<TForm5>();
    windows.form1->show();
    return windows;
}

void addFilesOnceRunning(TForm1 &window, const QStringList &files)
{
    if (files.isEmpty())
        return;
    // The list is captured by value because the call runs after this function has returned. With
    // the window as context object, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        &window, [&window, files] { window.addNamedFiles(files); }, Qt::QueuedConnection);
}
