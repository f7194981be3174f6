/*
 * Checks the wording of error texts and the look of the two message boxes. The first test calls
 * errorBoxText alone and needs no window. The second shows each box with an answer registered
 * beforehand, which copies what the box displays and presses Ok, and then compares the copies.
 */
#include "imaging/error_text.h"
#include "tests/support/dialog_answers.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

// The last character decides: one that sorts after the full stop (U+002E) gets a full stop added.
// The slash (U+002F) is the nearest that does, the hyphen (U+002D) the nearest that does not, and
// an empty text stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersSortingAfterIt)
{
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {
        {"No bitmaps on the Bitmaps list", "No bitmaps on the Bitmaps list."},
        {"Add Frame Error", "Add Frame Error."},
        {"value 42", "value 42."},
        {"path/", "path/."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see above)", "(see above)"},
        {"trailing space ", "trailing space "},
        {"a-", "a-"},
        {"", ""},
        {"caf\xc3\xa9", "caf\xc3\xa9."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictoreel::errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(MessageBoxes, ShowTheApplicationCaptionAndOneOkButton)
{
    const struct
    {
        const char *kind;
        std::function<void(QWidget *, const QString &)> show;
        const char *message;
        const char *shown;
        QMessageBox::Icon icon;
    } cases[] = {
        {"error box", ui::showErrorBox, "Unable to set AVI Format", "Unable to set AVI Format.",
         QMessageBox::Critical},
        // The plain box shows the text as it stands: no full stop is added.
        {"plain box", ui::showMessage, "Please log on to the internet",
         "Please log on to the internet", QMessageBox::NoIcon},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QString text, caption;
        // Neither case expects Warning, so an icon that was never copied fails the comparison
        // below.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QList<QAbstractButton *> buttons;
        DialogAnswers answers;
        // Registered before the box is shown. The values are copied out because the box may be
        // gone once the call returns; of the buttons, only their number is used afterwards.
        answers.expect<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            box->button(QMessageBox::Ok)->click();
        });
        c.show(nullptr, QString::fromLatin1(c.message));
        EXPECT_TRUE(answers.answered());
        EXPECT_EQ(text, QString::fromLatin1(c.shown));
        EXPECT_EQ(caption, "Pictoreel 3.0");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons.size(), 1);
    }
}
