#include "dialogs/frm_prop.h"
#include "extract/form5.h"
#include "extract/ok_bottom_dlg.h"
#include "tests/support/dialog_answers.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Room for a window manager's border and title bar, which the offscreen screen does not draw.
constexpr QSize decoration(16, 40);

class ScreenFit : public testing::TestWithParam<double>
{
protected:
    ScreenFit()
    {
        QFont larger = previousFont;
        larger.setPointSizeF(previousFont.pointSizeF() * GetParam());
        QApplication::setFont(larger);
    }
    ~ScreenFit() override { QApplication::setFont(previousFont); }

    void expectFits(QWidget &window, const char *name)
    {
        window.show();
        QApplication::processEvents();
        const QRect screen = window.screen()->availableGeometry();
        const QSize size = window.frameGeometry().size() + decoration;
        const std::string measured
            = std::to_string(size.width()) + " x " + std::to_string(size.height());
        EXPECT_LE(size.width(), screen.width()) << name << ": " << measured;
        EXPECT_LE(size.height(), screen.height()) << name << ": " << measured;
        window.hide();
    }

    const QFont previousFont = QApplication::font();
};

TEST_P(ScreenFit, TheScreenIsTheOneTheseTestsAreFor)
{
    // A smaller screen would make every fit below fail for the wrong reason.
    EXPECT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 960));
}

TEST_P(ScreenFit, PropertiesDialogFitsTheScreen)
{
    TFrm_Prop dialog(compose::ProprietesAvi {}, nullptr);
    expectFits(dialog, "properties");
}

TEST_P(ScreenFit, ExtractorFitsTheScreen)
{
    TForm5 captureWindow;
    DialogAnswers answers;
    // The extractor asks for a file as it is shown; it opens without one.
    answers.expectRejected<QFileDialog>();
    TOKBottomDlg dialog(&captureWindow);
    expectFits(dialog, "extractor");
    EXPECT_TRUE(answers.answered());
}

// At twice the font the settings no longer fit the screen: they scroll, at their full size,
// and OK and Annuler stay in view.
TEST(ScreenFitTwiceTheFont, PropertiesDialogScrollsItsSettings)
{
    const QFont previousFont = QApplication::font();
    QFont larger = previousFont;
    larger.setPointSizeF(previousFont.pointSizeF() * 2);
    QApplication::setFont(larger);
    {
        TFrm_Prop dialog(compose::ProprietesAvi {}, nullptr);
        dialog.show();
        QApplication::processEvents();
        const QSize room = dialog.screen()->availableGeometry().size() - decoration;
        EXPECT_LE(dialog.height(), room.height());
        const QWidget *settings = dialog.SettingsScroll->widget();
        EXPECT_GT(settings->height(), dialog.SettingsScroll->viewport()->height());
        EXPECT_GE(settings->height(), settings->sizeHint().height());
        for (const QWidget *button : {dialog.OKBtn, dialog.CancelBtn})
            EXPECT_TRUE(
                dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())))
                << button->objectName().toStdString();
    }
    QApplication::setFont(previousFont);
}

// The system's font and one half larger.
INSTANTIATE_TEST_SUITE_P(Fonts, ScreenFit, testing::Values(1.0, 1.5));

} // namespace
