#include "app/application.h"
#include "app/scratch_file.h"
#include "app/start_up.h"
#include "ui/message_box.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <exception>

int main(int argc, char **argv)
{
    Application application(argc, argv);
    QCommandLineParser commandLine;
    describeCommandLine(commandLine);
    commandLine.process(application);
    // The installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pictoreel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pictoreel")));
    // Scratch folders of runs that were killed are not left to pile up.
    removeAbandonedScratchFolders(QDir::tempPath());
    ProgramWindows windows;
    try {
        windows = openProgramWindows();
    } catch (const std::exception &failure) {
        ui::showErrorBox(nullptr, QString::fromStdString(failure.what()));
        return 1;
    }
    addFilesOnceRunning(*windows.form1, commandLineFiles(commandLine));
    return application.exec();
}
