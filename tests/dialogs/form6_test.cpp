/*
 * Checks the help window's three text fields and that text typed into them does not outlive the
 * window. Each test builds its own TForm6, so the texts seen are those a fresh window starts with.
 */
#include "dialogs/form6.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(HelpWindow, ShowsTheHelpTexts)
{
    TForm6 help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Pictoreel Help File"));
    EXPECT_EQ(help.size(), QSize(673, 531));
    const QStringList buttons = help.Memo1->toPlainText().split(u'\n');
    // The number of lines is asserted first, so that taking the first and last entries cannot fail
    // on an empty list.
    ASSERT_EQ(buttons.size(), 8);
    EXPECT_EQ(buttons.first(),
              QStringLiteral("Add Images : Add images to the list (bitmap, jpeg or Gif)."));
    EXPECT_EQ(buttons.last(),
              QStringLiteral("AVI Extractor : Open the dialog box allowing you to extract "
                             "images from AVI"));
    EXPECT_EQ(help.Memo2->toPlainText(),
              QStringLiteral("FILE\n\nNew : Clear all images\nOpen : Add images to the list\n"
                             "Save as : Save the selected image in many formats\n"
                             "Create AVI : Assemble the image into an avi file\nExit : Exit\n\n"
                             "ABOUT\n\nPictoreel : Open the about box."));
    const QStringList extractor = help.Memo3->toPlainText().split(u'\n');
    ASSERT_EQ(extractor.size(), 8);
    EXPECT_EQ(extractor[4], QStringLiteral("<< >> : Move one frame back or froward"));
    // The last line continues the one before it and is indented by 14 spaces, which belong to the
    // expected text.
    EXPECT_EQ(extractor[7], QString(14, u' ') + QStringLiteral("the selected format."));
}

// The inner block destroys the first window before the second is built, so the edit could survive
// only if it were stored outside the window.
TEST(HelpWindow, TypedTextIsGoneAtTheNextOpening)
{
    {
        TForm6 help;
        help.show();
        help.Memo2->setFocus();
        QTest::keyClicks(help.Memo2, QStringLiteral("my notes"));
        EXPECT_TRUE(help.Memo2->toPlainText().contains(QStringLiteral("my notes")));
    }
    TForm6 again;
    EXPECT_FALSE(again.Memo2->toPlainText().contains(QStringLiteral("my notes")));
}

} // namespace
