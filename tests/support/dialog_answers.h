#pragma once

// Answers the modal dialogs that the code under test opens, as a user would.
//
// The test says which dialogs it expects, in the order they are shown, then runs the code that
// shows them:
//
//     DialogAnswers answers;
//     answers.chooseFile(folder.file("clip.avi"));      // a file dialog: the name is typed
//     answers.expectMessageBox(&text);                  // a message box: text kept, OK pressed
//     answers.expect<TFrm_Prop>([](TFrm_Prop *dialog) { // any dialog, filled by a lambda
//         dialog->FPs->setText("30");
//         dialog->OKBtn->click();                       // an answer must close its dialog
//     });
//     answers.expect<QFileDialog>([path](QFileDialog *save) { // a file dialog looked at first
//         EXPECT_EQ(save->windowTitle(), "Save AVI File");
//         acceptFiles(save, {path});
//     });
//     answers.expectRejected<CompressionDialog>();      // cancelled
//     form.Btn_Create->click();                         // the dialogs come and go in here
//     EXPECT_TRUE(answers.answered());
//
// Each dialog is answered when it is shown, from its own event loop once it is the active modal
// window: a dialog that opens another from its show event is shown first and answered after
// the inner one has closed. A dialog opened from an answer is simply the next one in the list.
// When the code shows its dialogs later, from the event loop, `waitUntilAnswered()` handles
// events until they are all answered. Answers may run after the call that gave them has
// returned: capture by value what does not outlive the test.
//
// Deadline (`DialogAnswers answers(5s)`; 20 s unless given): when nothing expected happens for
// that long while events are handled (no dialog shown, none closed), the test fails naming the
// dialog it waited for, and every open modal dialog is rejected, innermost first, so that the
// test ends; any modal dialog shown afterwards is rejected as well. A modal dialog that was not
// expected fails the test and is rejected. An answer never used fails the test when the object
// is destroyed. One object at a time; a fixture may own one for all its tests, and then every
// modal dialog its tests do not expect fails them.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QFileDialog;

class DialogAnswers : public QObject
{
public:
    static constexpr std::chrono::milliseconds defaultDeadline {20000};

    explicit DialogAnswers(std::chrono::milliseconds deadline = defaultDeadline);
    ~DialogAnswers() override;

    // The next modal dialog is a Dialog (or derives from it); `answer` fills it and closes it.
    template <typename Dialog> DialogAnswers &expect(std::function<void(Dialog *)> answer)
    {
        return expectWindow(Dialog::staticMetaObject, [answer = std::move(answer)](QWidget *shown) {
            answer(static_cast<Dialog *>(shown));
        });
    }
    // The next modal dialog is a Dialog, and it is cancelled.
    template <typename Dialog> DialogAnswers &expectRejected();

    // The next modal dialog is a file dialog; `path` is chosen in it (see acceptFiles below).
    DialogAnswers &chooseFile(const QString &path);
    // The same with several files of one folder.
    DialogAnswers &chooseFiles(const QStringList &paths);
    // The next modal dialog is a message box: its text is kept in *text, `button` pressed.
    DialogAnswers &expectMessageBox(QString *text = nullptr,
                                    QMessageBox::StandardButton button = QMessageBox::Ok);

    // Handles events until every expected dialog was shown and closed. False when the
    // deadline passed first (the test has failed then).
    bool waitUntilAnswered();
    // Every expected dialog was shown and closed.
    bool answered() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Expected
    {
        const QMetaObject *type;
        std::function<void(QWidget *)> answer;
    };
    // A shown dialog, with what is to be done to it once it is the active modal window.
    struct Shown
    {
        QPointer<QWidget> window;
        QString name;
        std::function<void(QWidget *)> action; // empty: rejected
    };

    DialogAnswers &expectWindow(const QMetaObject &type, std::function<void(QWidget *)> answer);
    void modalShown(QWidget *window);
    void actOnActiveModal();
    void scheduleAction();
    void progress();
    void giveUp();
    QString waitedFor() const;

    std::chrono::milliseconds deadline;
    QTimer deadlineTimer;
    std::deque<Expected> expected;
    std::vector<Shown> shown;
    std::vector<Shown> closing; // answered, not yet hidden
    bool actionScheduled = false;
    bool givenUp = false;
};

template <typename Dialog> DialogAnswers &DialogAnswers::expectRejected()
{
    return expect<Dialog>([](Dialog *dialog) { dialog->reject(); });
}

// Chooses files in a shown file dialog as a user would: their names typed into its name field
// (one path as it is, several as quoted names in their common folder, which is opened first),
// checks that selectedFiles() holds them, and accepts. For answers that look at the dialog
// first: answers.expect<QFileDialog>([&](QFileDialog *d) { ...; acceptFiles(d, {path}); }).
void acceptFiles(QFileDialog *dialog, const QStringList &paths);
