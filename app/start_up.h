#pragma once

#include "app/form1.h"
#include "extract/form5.h"

#include <QCommandLineParser>
#include <QStringList>

#include <memory>

// The windows that live from start to exit.
struct ProgramWindows
{
    std::unique_ptr<TForm1> form1;
    // The frame capture window outlasts each extractor dialog, so its player and grabbed
    // frames do too.
    std::unique_ptr<TForm5> form5;
};

// The program's command line: options and the picture files it opens.
void describeCommandLine(QCommandLineParser &parser);

// The files named on a parsed command line, as absolute paths in the order given.
QStringList commandLineFiles(const QCommandLineParser &parser);

// Makes the start-up windows in creation order; only the main window is shown. Throws when
// one cannot be made.
ProgramWindows openProgramWindows();

// Adds `files` to the main window's list once the event loop runs, as "Add Images" adds
// them, so an error box about one of them has the shown window as its parent.
void addFilesOnceRunning(TForm1 &window, const QStringList &files);
