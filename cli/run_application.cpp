/*
 * Creates the Qt application a run needs, if none exists yet, and then collects the caption font
 * notes.
 */
#include "cli/run_application.h"

#include "compose/show_pipeline.h"

#include <QGuiApplication>

namespace {

// Kept at namespace scope because Qt holds on to the count and the array for the application's
// lifetime.
int argumentCount = 1;
char programName[] = "pictoreel-cli";
char *arguments[] = {programName, nullptr};

bool hasCaptions(const compose::CompositionRun &run)
{
    for (const compose::PictureShow &show : run.Show)
        if (!show.caption.text.isEmpty())
            return true;
    return false;
}

} // namespace

RunApplication::RunApplication(const compose::CompositionRun &run)
{
    const bool captions = hasCaptions(run);
    if (!QCoreApplication::instance()) {
        if (captions) {
            // Must come before the QGuiApplication, which picks its platform while being
            // constructed.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            application = std::make_unique<QGuiApplication>(argumentCount, arguments);
        } else {
            application = std::make_unique<QCoreApplication>(argumentCount, arguments);
        }
    }
    if (captions)
        fontNotes = compose::captionFontNotes(run);
}
