/*
 * Tests the open dialog at two levels: the list of control steps it computes from its options and
 * captions, and the widgets seen while Execute is running. The step tests need no window, as they
 * compare controlSteps with an expected sequence in which order counts. The window tests queue a
 * handler in DialogAnswers before Execute; the handler inspects the shown dialog and must accept
 * or reject it, since Execute returns only after that.
 */
#include "dialogs/custom_open_dialog.h"
#include "tests/dialogs/access_key.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Step = TCustomOpenDialog::ControlStep;

Step hide(int id)
{
    return {Step::HideControl, id, {}};
}

// The captions in the order the dialog sends them. Vectors are compared element by element, so
// moving an entry here makes the step tests fail even if the texts are right.
std::vector<Step> defaultCaptions()
{
    return {{Step::SetControlText, 1, QStringLiteral("&Open")},
            {Step::SetControlText, 2, QStringLiteral("Cancel")},
            {Step::SetControlText, 1040, QStringLiteral("Open as &read-only")},
            {Step::SetControlText, 1089, QStringLiteral("File &type")},
            {Step::SetControlText, 1090, QStringLiteral("File &name")},
            {Step::SetControlText, 1091, QStringLiteral("Look &in")},
            {Step::SetControlText, 1038, QStringLiteral("&Help")}};
}

TEST(CustomOpenDialog, StartsWithDefaultCaptionsAndEveryGroup)
{
    TCustomOpenDialog dialog;
    EXPECT_EQ(dialog.OKText(), QStringLiteral("&Open"));
    EXPECT_EQ(dialog.CancelText(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.DriveText(), QStringLiteral("Look &in"));
    EXPECT_EQ(dialog.FileNameText(), QStringLiteral("File &name"));
    EXPECT_EQ(dialog.FileTypeText(), QStringLiteral("File &type"));
    EXPECT_EQ(dialog.ReadOnlyText(), QStringLiteral("Open as &read-only"));
    EXPECT_EQ(dialog.HelpText(), QStringLiteral("&Help"));
    // 31 is 1 + 2 + 4 + 8 + 16, the five lowest bits, matching the five groups named in the cases
    // further down.
    EXPECT_EQ(int(dialog.EnhancedOptions()), 31);
    EXPECT_EQ(dialog.controlSteps(), defaultCaptions());
}

struct HideCase
{
    TCustomOpenDialog::TEnhancedOptions absent;
    // Control ids in the order their hide steps are expected.
    std::vector<int> hidden;
};

class CustomOpenDialogHiding : public testing::TestWithParam<HideCase>
{
};

TEST_P(CustomOpenDialogHiding, HidesAbsentGroupsBeforeSendingEveryCaption)
{
    TCustomOpenDialog dialog;
    dialog.setEnhancedOptions(dialog.EnhancedOptions() & ~GetParam().absent);
    std::vector<Step> expected;
    // For ofDrive this gives hide 1091 and hide 1137, then all seven captions, including the text
    // for the hidden 1091.
    for (int id : GetParam().hidden)
        expected.push_back(hide(id));
    for (const Step &caption : defaultCaptions())
        expected.push_back(caption);
    EXPECT_EQ(dialog.controlSteps(), expected);
}

using O = TCustomOpenDialog;
// Combined flags carry no order, so the last case fixes the dialog's own: OK button, then drive,
// then file type.
INSTANTIATE_TEST_SUITE_P(Groups, CustomOpenDialogHiding,
                         testing::Values(HideCase {O::ofOKButton, {1}},
                                         HideCase {O::ofCancelButton, {2}},
                                         HideCase {O::ofDrive, {1091, 1137}},
                                         HideCase {O::ofFileName, {1090, 1152}},
                                         HideCase {O::ofFileType, {1089, 1136}},
                                         HideCase {O::ofFileType | O::ofOKButton | O::ofDrive,
                                                   {1, 1091, 1137, 1089, 1136}}));

// Returns the first button with the role, or null if there is none. The dialog must contain a
// button box named buttonBox, as Qt's own widget-based file dialog does.
QPushButton *roleButton(QFileDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

// The named label must exist, because its text is read straight from the search result.
QString labelText(QFileDialog *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name))->text();
}

TEST(CustomOpenDialog, ShowsItsCaptionsAndReturnsTheChosenFile)
{
    TempFolder folder;
    QFile wave(folder.file(QStringLiteral("sound.wav")));
    // An empty file is enough, since only its path is compared afterwards.
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.close();

    TCustomOpenDialog dialog;
    dialog.setFileNameText(QString());
    dialog.setDirectory(folder.path());
    DialogAnswers answers;
    answers.expect<TCustomOpenDialog>([&](TCustomOpenDialog *shown) {
        EXPECT_EQ(roleButton(shown, QDialogButtonBox::AcceptRole)->text(), QStringLiteral("&Open"));
        EXPECT_EQ(roleButton(shown, QDialogButtonBox::RejectRole)->text(),
                  QStringLiteral("Cancel"));
        EXPECT_EQ(labelText(shown, "lookInLabel"), QStringLiteral("Look &in"));
        EXPECT_EQ(labelText(shown, "fileTypeLabel"), QStringLiteral("File &type"));
        // An empty caption stays empty rather than falling back to the toolkit's own text.
        EXPECT_EQ(labelText(shown, "fileNameLabel"), QString());
        acceptFiles(shown, {folder.file(QStringLiteral("sound.wav"))});
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(dialog.FileName(), folder.file(QStringLiteral("sound.wav")));
}

TEST(CustomOpenDialog, HiddenGroupsStayCaptioned)
{
    TCustomOpenDialog dialog;
    dialog.setEnhancedOptions(O::ofOKButton | O::ofCancelButton | O::ofDrive);
    DialogAnswers answers;
    answers.expect<TCustomOpenDialog>([](TCustomOpenDialog *shown) {
        // Searching for QWidget lets one loop cover the labels, the edit field and the combo box.
        // Hidden labels still hold their captions, which matches the steps, where captions are
        // sent for hidden groups too.
        for (const char *name : {"fileNameLabel", "fileNameEdit", "fileTypeLabel", "fileTypeCombo"})
            EXPECT_FALSE(shown->findChild<QWidget *>(QLatin1String(name))->isVisible()) << name;
        EXPECT_TRUE(shown->findChild<QWidget *>(QStringLiteral("lookInCombo"))->isVisible());
        EXPECT_EQ(labelText(shown, "fileNameLabel"), QStringLiteral("File &name"));
        EXPECT_EQ(labelText(shown, "fileTypeLabel"), QStringLiteral("File &type"));
        shown->reject();
    });
    EXPECT_FALSE(dialog.Execute());
}

struct AccessKeyCase
{
    const char *label;
    Qt::Key letter;
    const char *field; // what Alt+letter gives the focus to
};

TEST(CustomOpenDialog, CaptionsMarkTheirAccessKeysWhichFocusTheirFields)
{
    TCustomOpenDialog dialog;
    const AccessKeyCase cases[] = {{"lookInLabel", Qt::Key_I, "lookInCombo"},
                                   {"fileNameLabel", Qt::Key_N, "fileNameEdit"},
                                   {"fileTypeLabel", Qt::Key_T, "fileTypeCombo"}};
    DialogAnswers answers;
    answers.expect<TCustomOpenDialog>([&](TCustomOpenDialog *shown) {
        for (const AccessKeyCase &row : cases) {
            // With a buddy the "&" is drawn as an underline under the next letter.
            const auto *label = shown->findChild<QLabel *>(QLatin1String(row.label));
            EXPECT_EQ(label->buddy(), shown->findChild<QWidget *>(QLatin1String(row.field)))
                << row.label;
            QWidget *focused = focusAfterAccessKey(shown, row.letter);
            // focusWidget returns null when nothing has the focus; an empty name then fails the
            // comparison instead of crashing the test.
            EXPECT_EQ(focused ? focused->objectName() : QString(), QLatin1String(row.field))
                << row.label;
        }
        shown->reject();
    });
    EXPECT_FALSE(dialog.Execute());
}

} // namespace
