/*
 * Tests DialogAnswers on real Qt dialogs. A test lists its answers first, then runs the dialogs
 * with exec() or from the event loop, and checks both what the dialogs returned and what the
 * answers recorded. Tests of faults build the DialogAnswers object inside EXPECT_NONFATAL_FAILURE,
 * so that failures raised by its destructor are caught too. The file dialogs are Qt's own instead
 * of native ones, because the answers type into a widget of theirs.
 */
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QShowEvent>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DialogAnswersTest : public ::testing::Test
{
protected:
    // Creates an empty file. The open dialogs accept existing files only, so a path alone would
    // not do.
    QString makeFile(const QString &name)
    {
        QFile file(folder.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    TempFolder folder;
};

// Asks for a file from its show event, before it is on screen itself.
class AsksOnShow : public QDialog
{
public:
    QStringList chosen;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // This exec() runs inside the show event, so the outer dialog does not become visible
        // until the file dialog has closed.
        QFileDialog open(this, QStringLiteral("Pick"));
        open.setOption(QFileDialog::DontUseNativeDialog);
        open.setFileMode(QFileDialog::ExistingFiles);
        if (open.exec() == QDialog::Accepted)
            chosen = open.selectedFiles();
    }
};

TEST_F(DialogAnswersTest, ChosenFilesReachTheDialogWhetherOrNotItsNameFieldHasTheFocus)
{
    const QString one = makeFile("one.txt");
    const QString two = makeFile("two.txt");
    const struct
    {
        const char *name;
        bool nameFieldFocused; // where selectFile() leaves the field alone
        QStringList files;
    } rows[] = {
        {"one file", false, {one}},
        {"one file, name field focused", true, {one}},
        {"several files, name field focused", true, {one, two}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFileDialog dialog(nullptr, QStringLiteral("Open"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        // A new object for each row. It is destroyed before the trace above it, so an answer left
        // over is reported under the row's name.
        DialogAnswers answers;
        answers.expect<QFileDialog>([&](QFileDialog *shown) {
            if (row.nameFieldFocused) {
                // A widget has the focus only in the active window, so the window is activated
                // first.
                QApplication::setActiveWindow(shown);
                auto *nameField = shown->findChild<QLineEdit *>("fileNameEdit");
                nameField->setFocus();
                EXPECT_TRUE(nameField->hasFocus());
            }
            acceptFiles(shown, row.files);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.selectedFiles(), row.files);
        EXPECT_TRUE(answers.answered());
    }
}

TEST_F(DialogAnswersTest, DialogsAreAnsweredInTheOrderTheyAreShownNestedOrNot)
{
    const QString file = makeFile("clip.avi");
    AsksOnShow outer;
    QString question;
    DialogAnswers answers;
    // The outer dialog is shown first, but answered once the file dialog it opened has closed.
    answers
        .expect<AsksOnShow>([&](AsksOnShow *shown) {
            // Already filled, which shows that the file dialog was answered and closed before this
            // answer ran.
            EXPECT_EQ(shown->chosen, QStringList {file});
            // Opens a dialog from within an answer. The call returns once the third entry of the
            // list has pressed No, and only then is the outer dialog accepted.
            const auto reply
                = QMessageBox::question(shown, QStringLiteral("Sure?"), QStringLiteral("Keep it?"));
            EXPECT_EQ(reply, QMessageBox::No);
            shown->accept();
        })
        .chooseFile(file)
        .expectMessageBox(&question, QMessageBox::No);
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(question, QStringLiteral("Keep it?"));
    EXPECT_TRUE(answers.answered());
}

TEST_F(DialogAnswersTest, DialogShownLaterFromTheEventLoopIsAwaited)
{
    QString text;
    DialogAnswers answers;
    answers.expectMessageBox(&text);
    // Nothing here calls exec(), so the timer can fire only while waitUntilAnswered handles
    // events.
    QTimer::singleShot(50, [] { QMessageBox::information(nullptr, "Later", "Done."); });
    EXPECT_TRUE(answers.waitUntilAnswered());
    EXPECT_EQ(text, QStringLiteral("Done."));
}

TEST_F(DialogAnswersTest, DefaultSuffixIsExpectedAndFilesTheDialogDoesNotHoldFailAndCancel)
{
    QFileDialog save(nullptr, QStringLiteral("Save"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setDefaultSuffix(QStringLiteral("avi"));
    {
        // The braces end this object before the next one is created below, as only one may exist
        // at a time.
        DialogAnswers answers;
        answers.chooseFile(folder.file("movie"));
        EXPECT_EQ(save.exec(), QDialog::Accepted);
        EXPECT_EQ(save.selectedFiles(), QStringList {folder.file("movie.avi")});
    }

    const QString one = makeFile("one.txt");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    // Outside the folder of the first file. The dialog is given the bare name "two.txt" and
    // resolves it next to "one.txt", so its selection differs from the paths asked for.
    const QString elsewhere = makeFile("sub/two.txt");
    QFileDialog open(nullptr, QStringLiteral("Open"));
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setFileMode(QFileDialog::ExistingFiles);
    // Neither Accepted nor Rejected, so the last check also proves that exec() returned.
    int result = -1;
    // Passes only if the block raises exactly one failure containing this text, so a second report
    // of the same fault would be noticed as well.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers;
            answers.chooseFiles({one, elsewhere});
            result = open.exec();
        },
        "instead of");
    EXPECT_EQ(result, QDialog::Rejected);
}

// Each fault ends the test's dialogs and fails with a message that says what went wrong.
TEST_F(DialogAnswersTest, FaultsFailTheTestAndLeaveNoDialogOpen)
{
    // No dialog is ever opened, so the deadline alone ends the wait.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers(100ms);
            answers.expectMessageBox();
            EXPECT_FALSE(answers.waitUntilAnswered());
        },
        "no QMessageBox was shown within 100 ms");
    // The answer does nothing and the dialog stays in the closing list until the deadline rejects
    // it, which is why exec() still returns.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers(100ms);
            answers.expect<QDialog>([](QDialog *) {});
            QDialog left;
            left.setWindowTitle(QStringLiteral("Left open"));
            EXPECT_EQ(left.exec(), QDialog::Rejected);
        },
        "QDialog \"Left open\" was answered but did not close");
    // The list of answers is empty, so the box is rejected as soon as it is active, without
    // waiting for the deadline.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers(100ms);
            QMessageBox surprise(QMessageBox::Warning, QStringLiteral("Surprise"),
                                 QStringLiteral("Not asked for"));
            EXPECT_EQ(surprise.exec(), QMessageBox::Rejected);
        },
        "unexpected modal dialog QMessageBox \"Surprise\"");
    // No events are handled here and the deadline does not start. The failure comes from the
    // destructor at the end of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers;
            answers.chooseFile(folder.file("never.avi"));
        },
        "a QFileDialog was expected but never shown");
}

// When the deadline passes, the inner box has been answered but is still open, and the outer
// dialog's answer is still waiting in inner.exec(). Rejecting the inner box lets that answer
// return, and the outer dialog can then be rejected as well.
TEST_F(DialogAnswersTest, DeadlineRejectsEveryOpenDialogInnermostFirst)
{
    int outerResult = -1, innerResult = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswers answers(100ms);
            answers
                .expect<QDialog>([&](QDialog *outer) {
                    QMessageBox inner(QMessageBox::Question, QStringLiteral("Inner"),
                                      QStringLiteral("Stuck"), QMessageBox::Ok, outer);
                    innerResult = inner.exec();
                })
                .expect<QMessageBox>([](QMessageBox *) {});
            QDialog outer;
            outerResult = outer.exec();
        },
        "QMessageBox \"Inner\" was answered but did not close within 100 ms");
    EXPECT_EQ(innerResult, QMessageBox::Rejected);
    EXPECT_EQ(outerResult, QDialog::Rejected);
}

} // namespace
