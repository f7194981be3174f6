/*
 * Throws exceptions out of event handlers and checks that the application object turns them into a
 * message box while the program keeps running. Each such test queues its answer to the box first
 * and only then delivers the event, because the box opens and is answered inside that delivery.
 * The tests share the one application object built in main.
 */
#include "app/application.h"
#include "imaging/error.h"
#include "tests/support/dialog_answers.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <new>

namespace {

class ThrowingObject : public QObject
{
public:
    // Stands in for a real shortage of memory: the exception leaves through the application's
    // event delivery.
    bool event(QEvent *) override { throw std::bad_alloc(); }
};

} // namespace

TEST(Application, UncaughtErrorsOfHandlersReachTheErrorBox)
{
    QPushButton button("Create AVI");
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw pictoreel::Error("No bitmaps on the Bitmaps list"); });
    button.show();

    QString text;
    DialogAnswers answers;
    answers.expect<QMessageBox>([&text](QMessageBox *box) {
        text = box->text();
        EXPECT_EQ(box->windowTitle(), "Pictoreel 3.0");
        box->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    // The thrown text has no full stop; the box adds it.
    EXPECT_EQ(text, "No bitmaps on the Bitmaps list.");

    // The program goes on: the next event is handled normally.
    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&handled] { return handled; }));
}

TEST(Application, MemoryExhaustionIsReportedAsSuch)
{
    ThrowingObject object;
    QString text;
    DialogAnswers answers;
    answers.expectMessageBox(&text);
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object);
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(text, "Out of memory.");
}

TEST(Application, CarriesTheTitle)
{
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Pictoreel 3.0");
}

// The application object under test replaces the harness's own.
int main(int argc, char **argv)
{
    // Set before the application object exists, since Qt picks its platform plugin during
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
