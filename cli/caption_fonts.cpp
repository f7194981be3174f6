/*
 * Starts an offscreen Qt application when a caption has text and none runs yet, then collects the
 * font notes; without captions, both stay empty.
 */
#include "cli/caption_fonts.h"

#include "compose/show_pipeline.h"

namespace {

// QGuiApplication keeps referring to the count and the array, so both have static storage.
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

CaptionFonts::CaptionFonts(const compose::CompositionRun &run)
{
    if (!hasCaptions(run))
        return;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argumentCount, arguments);
    }
    fontNotes = compose::captionFontNotes(run);
}
