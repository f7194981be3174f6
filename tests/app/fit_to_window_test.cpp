/*
 * Shows a picture wider than the preview area at 1:1, then fitted, then at 1:1 again. The pixmap
 * on screen shrinks and grows back, while the picture's own size, from which adding files sets the
 * frame size, stays 900 x 300.
 */
#include "app/preview_image.h"
#include "tests/app/window_driver.h"

#include <QAction>
#include <QScrollArea>
#include <QTest>

namespace {

class FitToWindow : public MainWindowTest
{
};

// A 900 x 300 picture in a preview area smaller than it.
TEST_F(FitToWindow, ShowsTheWholePictureScaledDownAndKeepsTheFrameSize)
{
    writePicture(QStringLiteral("wide.bmp"), {900, 300}, Qt::red);
    form.resize(640, 480);
    form.show();
    addThroughDialog({QStringLiteral("wide.bmp")});
    PreviewImage *preview = form.Image1;
    EXPECT_FALSE(form.FitToWindow1->isChecked()) << "1:1 is the default";
    EXPECT_EQ(preview->size(), QSize(900, 300));
    const QSize area = form.ScrollBox1->maximumViewportSize();
    // In an area 900 wide or more the picture could fit unscaled, and the checks below would prove
    // nothing.
    ASSERT_LT(area.width(), 900);

    form.FitToWindow1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form.FitToWindow1->isChecked());
    const QSize shown = preview->pixmap().size();
    EXPECT_LE(shown.width(), form.ScrollBox1->viewport()->width());
    EXPECT_LE(shown.height(), form.ScrollBox1->viewport()->height());
    // 900 / 300 is 3; the tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 3.0, 0.05);
    EXPECT_GT(shown.width(), form.ScrollBox1->viewport()->width() - 4) << "as large as fits";
    // The frame size is still the picture's, as the properties dialog is offered it.
    EXPECT_EQ(preview->pictureSize(), QSize(900, 300));
    // Added again with the fit on: a frame size taken from the scaled pixmap would come out below
    // 900.
    addThroughDialog({QStringLiteral("wide.bmp")});
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 900);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 300);

    form.FitToWindow1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview->size(), QSize(900, 300));
    EXPECT_EQ(preview->pixmap().size(), QSize(900, 300));
}

} // namespace
