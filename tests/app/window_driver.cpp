/*
 * Plays the user on a real main window: it clicks buttons, types, presses shortcuts and answers
 * the modal dialogs those open. A dialog runs inside the click or key press that opens it, so its
 * answer is queued in `answers` first, the command follows, and answered() is checked last. The
 * expect... methods do the queuing alone and leave the command to the caller; addThroughDialog,
 * pressExpecting, editProperties and errorBoxDuring do all three steps. Picture files go into
 * `folder`, and the methods that take file names look them up there.
 */
#include "tests/app/window_driver.h"
#include "tests/support/test_pictures.h"

#include "dialogs/compression_dialog.h"
#include "dialogs/frm_prop.h"
#include "dialogs/picture_file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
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
    // The leading :: on the next call picks the free function; without it the name would mean this
    // method, whose parameters differ.
    const QString path = folder.file(name);
    ::writePicture(solidPicture(size.width(), size.height(), colour.rgb()), path, 100);
    return path;
}

QString MainWindowTest::writeAnimation(const QString &name, QSize size,
                                       const std::vector<QColor> &colours)
{
    // ImageMagick applies -delay to the images read after it, so it stands before the frame files.
    // The unit is a hundredth of a second: 10 shows each frame for 0.1 s.
    QStringList arguments {QStringLiteral("-delay"), QStringLiteral("10")};
    for (std::size_t i = 0; i < colours.size(); ++i)
        arguments.append(writePicture(QStringLiteral("frame%1.bmp").arg(i), size, colours[i]));
    const QString path = folder.file(name);
    arguments.append(path);
    EXPECT_EQ(QProcess::execute(QStringLiteral("convert"), arguments), 0);
    return path;
}

void MainWindowTest::expectAddImages(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(folder.file(name));
    // `paths` is captured by value because the answer runs when the dialog comes up, after this
    // function has returned.
    answers.expect<dialogs::PictureFileDialog>([paths](dialogs::PictureFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Images"));
        acceptFiles(dialog, paths);
    });
}

void MainWindowTest::addThroughDialog(const QStringList &names)
{
    expectAddImages(names);
    QTest::mouseClick(form.Btn_Add, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    QApplication::setActiveWindow(&form);
}

void MainWindowTest::expectCreateAvi(const QString &chosenName, const QString &compressor,
                                     const std::function<void()> &onSaveDialog)
{
    answers.expect<QFileDialog>([chosenName, onSaveDialog](QFileDialog *save) {
        EXPECT_EQ(save->windowTitle(), QStringLiteral("Save AVI File"));
        if (onSaveDialog)
            onSaveDialog();
        acceptFiles(save, {chosenName});
    });
    if (compressor.isEmpty())
        return;
    answers.expect<CompressionDialog>([compressor](CompressionDialog *compression) {
        // findText() gives -1 for a name that is not in the list; the check reports it with the
        // name, since the dialog is still accepted afterwards.
        const int choice = compression->Compressors->findText(compressor);
        EXPECT_GE(choice, 0) << compressor.toStdString();
        compression->Compressors->setCurrentIndex(choice);
        compression->OKBtn->click();
    });
}

void MainWindowTest::pressExpecting(QWidget *focus, const QKeySequence &keys,
                                    const QStringList &windows)
{
    for (const QString &name : windows) {
        answers.expect<QDialog>([name](QDialog *dialog) {
            EXPECT_EQ(dialog->objectName(), name);
            dialog->reject();
        });
    }
    QApplication::setActiveWindow(&form);
    focus->setFocus();
    QTest::keySequence(&form, keys);
    // Whatever the command left queued runs too, so that a window opened twice is seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.answered()) << keys.toString().toStdString();
}

void MainWindowTest::editProperties(const std::function<void(TFrm_Prop *)> &edit)
{
    answers.expect<TFrm_Prop>([edit](TFrm_Prop *dialog) {
        edit(dialog);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.Btn_Prop, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
}

void MainWindowTest::expectErrorBox(QString *text)
{
    // The box comes up later than this call, so *text has to live until then; errorBoxDuring keeps
    // its string alive across the command.
    answers.expect<QMessageBox>([text](QMessageBox *box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pictoreel 3.0"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        *text = box->text();
        box->accept();
    });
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
    // Ctrl+click toggles an entry, so one still selected from before would be switched off. For
    // the same reason an entry named twice ends up unselected.
    form.ListBox1->clearSelection();
    for (int entry : entries) {
        // visualItemRect() is in the viewport's coordinates, so the click goes to the viewport,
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
        // Each reading of the names also checks that the list shown and the picture list behind it
        // agree row by row.
        EXPECT_EQ(form.pictureList.name(i), names.last());
    }
    return names;
}

QString MainWindowTest::errorBoxDuring(const std::function<void()> &command)
{
    QString text;
    expectErrorBox(&text);
    command();
    EXPECT_TRUE(answers.answered());
    return text;
}

QColor middleColour(const QImage &picture)
{
    // With an even size this is the pixel right of and below the exact centre: (16, 12) in a 32 x
    // 24 picture.
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}
