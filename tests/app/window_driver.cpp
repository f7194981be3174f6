/*
 * Drives the main window with real mouse clicks and answers the modal dialogs that those clicks
 * open. A modal dialog holds up the click behind it, so its answer is arranged beforehand with
 * whenModal, or comes from a timer that keeps firing while the dialog is open. Picture files go
 * into the fixture's temporary folder and are chosen there by bare name, so a file must be written
 * before addThroughDialog names it. Failed checks in these helpers are recorded without stopping
 * them.
 */
#include "tests/app/window_driver.h"

#include "dialogs/compression_dialog.h"
#include "dialogs/picture_file_dialog.h"
#include "tests/dialogs/modal_answer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

MainWindowTest::MainWindowTest()
{
    form.show();
    // Shortcuts act only in the active window.
    QApplication::setActiveWindow(&form);
}

QString MainWindowTest::writePicture(const QString &name, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder.file(name);
    EXPECT_TRUE(picture.save(path, nullptr, 100)) << path.toStdString();
    return path;
}

QString MainWindowTest::writeAnimation(const QString &name, QSize size,
                                       const std::vector<QColor> &colours)
{
    // ImageMagick applies a delay to the images that follow it, so it comes before the frame
    // files; 10 hundredths is 0.1 s a frame.
    QStringList arguments {QStringLiteral("-delay"), QStringLiteral("10")};
    for (std::size_t i = 0; i < colours.size(); ++i)
        arguments.append(writePicture(QStringLiteral("frame%1.bmp").arg(i), size, colours[i]));
    const QString path = folder.file(name);
    arguments.append(path);
    EXPECT_EQ(QProcess::execute(QStringLiteral("convert"), arguments), 0);
    return path;
}

void MainWindowTest::addThroughDialog(const QStringList &names)
{
    whenModal<dialogs::PictureFileDialog>([&](dialogs::PictureFileDialog *dialog) {
        dialog->setDirectory(folder.path());
        QStringList quoted;
        // Quotes let the name field hold several files: red.bmp and green.jpg become "red.bmp"
        // "green.jpg".
        for (const QString &name : names)
            quoted.append(u'"' + name + u'"');
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(quoted.join(u' '));
        // QFileDialog makes accept protected; through QDialog it is public, and the virtual call
        // still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(form.Btn_Add, Qt::LeftButton);
    QApplication::setActiveWindow(&form);
}

void MainWindowTest::addRedGreenBlue()
{
    writePicture("red.bmp", {32, 24}, Qt::red);
    writePicture("green.jpg", {48, 32}, Qt::green);
    writePicture("blue.bmp", {40, 30}, Qt::blue);
    addThroughDialog({"red.bmp", "green.jpg", "blue.bmp"});
}

void MainWindowTest::setCount(int entry, const QString &text)
{
    form.ListBox1->setCurrentRow(entry);
    form.Edit4->setText(text);
    QTest::mouseClick(form.Btn_Repetition, Qt::LeftButton);
}

void MainWindowTest::selectEntries(const std::vector<int> &entries)
{
    // Ctrl+click toggles an entry, so the selection must start empty; an entry given twice would
    // end up unselected.
    form.ListBox1->clearSelection();
    for (int entry : entries) {
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        const QRect place = form.ListBox1->visualItemRect(form.ListBox1->item(entry));
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          place.center());
    }
}

QStringList MainWindowTest::entryNames() const
{
    QStringList names;
    for (int i = 0; i < form.ListBox1->count(); ++i) {
        names.append(form.ListBox1->item(i)->text());
        // Reading the names also checks that the visible list and pictureList agree row by row.
        EXPECT_EQ(form.pictureList.name(i), names.last());
    }
    return names;
}

QString MainWindowTest::errorBoxDuring(const std::function<void()> &command)
{
    QString text;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pictoreel 3.0"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        text = box->text();
        box->accept();
    });
    command();
    return text;
}

CreateAviAnswers::CreateAviAnswers(const QString &chosenName, const QString &compressor)
{
    // The strings are captured by value because the constructor's arguments may be gone when the
    // timer first fires.
    QObject::connect(&timer, &QTimer::timeout, [this, chosenName, compressor] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *compression = qobject_cast<CompressionDialog *>(modal)) {
            // An unknown name gives -1 and a recorded failure, but the dialog is still confirmed
            // so that the run can go on.
            const int choice = compression->Compressors->findText(compressor);
            EXPECT_GE(choice, 0) << compressor.toStdString();
            compression->Compressors->setCurrentIndex(choice);
            compression->OKBtn->click();
        } else if (auto *save = qobject_cast<QFileDialog *>(modal);
                   save && save->windowTitle() == QStringLiteral("Save AVI File")) {
            // The count rises at each tick that finds the dialog, so one that stayed open after
            // accept would be counted again.
            ++saveDialogs;
            if (onSaveDialog)
                onSaveDialog();
            save->selectFile(chosenName);
            static_cast<QDialog *>(save)->accept();
        }
    });
    timer.start(5);
}

QColor middleColour(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}
