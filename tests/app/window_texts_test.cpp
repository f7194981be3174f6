/*
 * Opens each window of the program at three font sizes and checks that no text is cut off, by its
 * own control or by the control's parent. The fixture enlarges the application font before any
 * window exists, everyWindow() lists how to make the windows, and the test makes, shows, measures
 * and destroys them one after another.
 */
#include "app/form1.h"
#include "dialogs/about_box.h"
#include "dialogs/compression_dialog.h"
#include "dialogs/custom_open_dialog.h"
#include "dialogs/form6.h"
#include "dialogs/frm_prop.h"
#include "extract/form5.h"
#include "extract/ok_bottom_dlg.h"
#include "fx/effects_dialog.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/test_pictures.h"
#include "tests/support/text_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The effects window needs a picture list to work on; this one has no selected entry and drops
// whatever is appended.
class NoPictureList : public fx::FxPictureList
{
public:
    QString selectedEntryName() const override { return {}; }
    void appendEntry(const QString &, const QImage &) override { }
};

// Every window of the program, made afresh.
struct WindowMaker
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The makers hold references to these arguments, so the three objects must outlive the list. A
// maker runs when its turn comes, which queues the extractor's file dialog answer just before that
// window is shown and not while the list is built.
std::vector<WindowMaker> everyWindow(TForm5 &captureWindow, NoPictureList &pictures,
                                     DialogAnswers &answers)
{
    return {
        {"main window", [] { return std::make_unique<TForm1>(); }},
        {"properties",
         [] { return std::make_unique<TFrm_Prop>(compose::ProprietesAvi {}, nullptr); }},
        {"About", [] { return std::make_unique<TAboutBox>(); }},
        {"help", [] { return std::make_unique<TForm6>(); }},
        {"compression",
         [] {
             return std::make_unique<CompressionDialog>(vfw::ICMF_CHOOSE_KEYFRAME
                                                        | vfw::ICMF_CHOOSE_DATARATE);
         }},
        {"captioned open", [] { return std::make_unique<TCustomOpenDialog>(); }},
        {"extractor",
         [&captureWindow, &answers] {
             // The extractor asks for a file as it is shown; it opens without one.
             answers.expectRejected<QFileDialog>();
             return std::make_unique<TOKBottomDlg>(&captureWindow);
         }},
        {"effects",
         [&pictures] {
             return std::make_unique<fx::TOKBottomDlg2>(
                 solidPicture(64, 48, QColor(Qt::gray).rgb()), pictures);
         }},
    };
}

class WindowTexts : public testing::TestWithParam<double>
{
protected:
    WindowTexts()
    {
        QFont larger = previousFont;
        larger.setPointSizeF(previousFont.pointSizeF() * GetParam());
        QApplication::setFont(larger);
    }
    ~WindowTexts() override { QApplication::setFont(previousFont); }

    // Initialised before the constructor's body runs, so it holds the font from before the
    // enlargement, which the destructor puts back for later tests.
    const QFont previousFont = QApplication::font();
};

TEST_P(WindowTexts, EveryCaptionFitsItsControl)
{
    TForm5 captureWindow;
    NoPictureList pictures;
    DialogAnswers answers;
    for (const WindowMaker &maker : everyWindow(captureWindow, pictures, answers)) {
        const std::unique_ptr<QWidget> window = maker.make();
        window->show();
        // Checked after show(), because the extractor's file dialog comes up during it.
        EXPECT_TRUE(answers.answered()) << maker.name;
        // Pending layout and resize events have to run before positions and sizes are measured.
        QApplication::processEvents();
        // Comparing with an empty text makes a failure print the cut-off texts themselves.
        EXPECT_EQ(cutOffTexts(window.get()).join("; ").toStdString(), "") << maker.name;
        // Nor does a control's parent cut it off.
        for (const QWidget *control : window->findChildren<QWidget *>()) {
            const bool showsText = qobject_cast<const QLabel *>(control)
                || qobject_cast<const QAbstractButton *>(control)
                || qobject_cast<const QLineEdit *>(control);
            if (showsText && control->isVisibleTo(window.get())) {
                // geometry() is in the parent's coordinates and the parent's rect() starts at (0,
                // 0), so they compare directly: a label at x 80, 30 wide, sticks out of a parent
                // 100 wide.
                EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
                    << maker.name << ": " << control->objectName().toStdString();
            }
        }
        window->hide();
    }
}

// The system's font, and fonts a quarter and a half larger.
INSTANTIATE_TEST_SUITE_P(Fonts, WindowTexts, testing::Values(1.0, 1.25, 1.5));

} // namespace
