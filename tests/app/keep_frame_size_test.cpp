/*
 * Alternates between editing the properties and adding a picture, to see when the frame size
 * follows the preview and when the typed size holds. The steps build on each other through
 * form.proprietes_AVI and the list, so their order matters.
 */
#include "dialogs/frm_prop.h"
#include "tests/app/window_driver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class KeepFrameSize : public MainWindowTest
{
protected:
    void SetUp() override { addRedGreenBlue(); }
};

TEST_F(KeepFrameSize, CheckedTheTypedSizeOutlivesAddingAndReopening)
{
    // Off at first: the dialog offers the preview's size (blue.bmp, 40 x 30).
    editProperties([](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->KeepSize->text(), QStringLiteral("Keep this frame size"));
        EXPECT_FALSE(dialog->KeepSize->isChecked());
        EXPECT_EQ(dialog->Wid->text(), QStringLiteral("40"));
        dialog->Wid->setText(QStringLiteral("640"));
        dialog->Heig->setText(QStringLiteral("480"));
        // A click toggles the box, so this turns it on only because it was off, as checked above.
        dialog->KeepSize->click();
    });
    EXPECT_TRUE(form.proprietes_AVI.KeepFrameSize);
    addThroughDialog({QStringLiteral("red.bmp")}); // 32 x 24
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 640);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 480);
    editProperties([](TFrm_Prop *dialog) {
        EXPECT_TRUE(dialog->KeepSize->isChecked());
        EXPECT_EQ(dialog->Wid->text(), QStringLiteral("640"));
        EXPECT_EQ(dialog->Heig->text(), QStringLiteral("480"));
        dialog->KeepSize->click();
    });
    // Unchecked, the preview's size wins again, as it did before.
    addThroughDialog({QStringLiteral("red.bmp")});
    // 32 x 24 is the size of red.bmp, just added; it replaces the 640 x 480 kept until now.
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 32);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 24);
}

} // namespace
