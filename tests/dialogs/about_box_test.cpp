/*
 * Builds the about box directly, compares its fixed texts and geometry, then clicks its link with
 * the network reported as absent or present. The network answer is passed in as a lambda, and
 * UrlRecorder takes over https links, so a click ends up in a list instead of a browser. Modal
 * windows are handled by DialogAnswers, which is told what to expect before the call that opens
 * the window.
 */
#include "dialogs/about_box.h"
#include "tests/support/dialog_answers.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's browser: records every page it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // The handler is registered for the whole process and called by slot name, so open has to stay
    // a slot spelled this way, and the destructor must unregister it before the object is gone.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(AboutBox, ShowsNameVersionAndPictures)
{
    TAboutBox about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Pictoreel"));
    EXPECT_EQ(about.size(), QSize(595, 239));
    EXPECT_EQ(about.Label5->text(), QStringLiteral("Version 3.0"));
    EXPECT_EQ(about.ProductName->text(), QStringLiteral("Pictoreel"));
    EXPECT_EQ(about.Image2->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(about.Image1->geometry(), QRect(318, 13, 33, 33));
    EXPECT_FALSE(about.Image2->pixmap().isNull());
    EXPECT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_EQ(about.OKButton->geometry(), QRect(489, 207, 75, 25));
}

TEST(AboutBox, StatesTheLicenceAndCreditsTheLibrariesInsideTheWindow)
{
    TAboutBox about;
    const QString licence = about.licenceLabel->text().simplified();
    EXPECT_TRUE(licence.contains(QStringLiteral("GNU General Public License, version 3 or later")))
        << licence.toStdString();
    for (const char *library : {"Qt", "FFmpeg", "x264", "libjpeg-turbo", "giflib", "SDL2"})
        EXPECT_TRUE(about.creditsLabel->text().contains(QLatin1String(library))) << library;
    // A label's geometry is relative to its parent widget, so comparing it with the dialog's own
    // rect fits labels placed directly on the dialog.
    for (const QLabel *label : about.findChildren<QLabel *>())
        EXPECT_TRUE(about.rect().contains(label->geometry()))
            << label->objectName().toStdString() << " lies outside the window";
}

TEST(AboutBox, LinkWithoutNetworkAsksToLogOnAndOpensNothing)
{
    UrlRecorder browser;
    TAboutBox about(nullptr, [] { return false; });
    about.show();
    QString message;
    DialogAnswers answers;
    answers.expectMessageBox(&message);
    QTest::mouseClick(about.Label2, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(message, QStringLiteral("Please log on to the internet..."));
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST(AboutBox, LinkWithNetworkOpensThePublisherPage)
{
    UrlRecorder browser;
    TAboutBox about(nullptr, [] { return true; });
    about.show();
    DialogAnswers none; // a message box would be unexpected
    QTest::mouseClick(about.Label2, Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl> {TAboutBox::publisherPage});
}

TEST(AboutBox, EnterClosesIt)
{
    TAboutBox about;
    DialogAnswers answers;
    // The key goes to the dialog itself, not to a button, so the dialog's handling of Enter is
    // what closes it.
    answers.expect<TAboutBox>([](TAboutBox *shown) { QTest::keyClick(shown, Qt::Key_Return); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

} // namespace

#include "about_box_test.moc"
