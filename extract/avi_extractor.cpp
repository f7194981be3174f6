/*
 * Chooses the capture window to work with, then runs the extractor dialog on it until it closes.
 */
#include "extract/avi_extractor.h"

#include "extract/form5.h"
#include "extract/ok_bottom_dlg.h"

#include <memory>

void runAviExtractor(QWidget *owner)
{
    // Declared before the dialog so that it outlives it.
    std::unique_ptr<TForm5> windowForThisRun;
    TForm5 *captureWindow = frameCaptureWindow();
    if (!captureWindow) {
        windowForThisRun = std::make_unique<TForm5>();
        captureWindow = windowForThisRun.get();
    }
    TOKBottomDlg dialog(captureWindow, owner);
    dialog.exec();
}
