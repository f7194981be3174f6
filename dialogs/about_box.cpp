/*
 * Lays out a fixed-size window by pixel coordinates, without a layout, and makes a plain label
 * behave as a link. A QLabel has no click signal, so the constructor installs the dialog as the
 * label's event filter; a left-button release caught there goes to Label2Click, which runs the
 * stored network test and then either opens the page or shows a message.
 */
#include "dialogs/about_box.h"

#include "dialogs/about_pictures.h"
#include "dialogs/network_presence.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

const QUrl TAboutBox::publisherPage(QStringLiteral("https://pictoreel.example.org/"));

namespace {

// The picture is stretched to the label's rectangle, so geometry alone decides the size shown,
// whatever the size of the image.
QLabel *pictureLabel(QWidget *parent, const char *name, const QImage &picture, QRect geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setScaledContents(true);
    label->setPixmap(QPixmap::fromImage(picture));
    return label;
}

// The label is sized once, from its text in the font it inherits from the parent at that moment,
// so the window font has to be set before this is called.
QLabel *textLabel(QWidget *parent, const char *name, const QString &text, QPoint place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

} // namespace

// In the initialiser networkPresent means the parameter, which hides the member of that name. An
// empty function tests false and is replaced by dialogs::networkPresent, so Label2Click can call
// the member without checking it.
TAboutBox::TAboutBox(QWidget *owner, std::function<bool()> networkPresent)
    : QDialog(owner)
    , networkPresent(networkPresent ? std::move(networkPresent) : dialogs::networkPresent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Pictoreel"));
    setFixedSize(595, 239);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    setPalette(colours);
    setAutoFillBackground(true);

    Image2 = pictureLabel(this, "Image2", dialogs::aboutPicture(), {0, 0, 300, 200});
    Image1 = pictureLabel(this, "Image1", dialogs::aboutIcon(), {318, 13, 33, 33});

    QFont nameFont(QStringLiteral("Arial Black"));
    nameFont.setPixelSize(36);
    nameFont.setBold(true);
    // Created after Image1 and so stacked above the icon it overlaps. The indent starts the text
    // at x = 315 + 40 = 355, clear of the icon's right edge at 318 + 33 = 351.
    ProductName = new QLabel(QStringLiteral("Pictoreel"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(nameFont);
    ProductName->setStyleSheet(QStringLiteral("color: black"));
    // The label starts left of the icon; its text begins beside it.
    ProductName->setIndent(40);
    ProductName->move(315, 3);
    ProductName->adjustSize();

    Label5 = textLabel(this, "Label5", QStringLiteral("Version 3.0"), {317, 104});

    QFont linkFont = font();
    linkFont.setPixelSize(16);
    linkFont.setBold(true);
    Label2 = new QLabel(QStringLiteral("Pictoreel Software"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(linkFont);
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->move(320, 130);
    Label2->adjustSize();
    Label2->installEventFilter(this);

    // The program as a whole is GPL: Debian's FFmpeg libraries are built with GPL parts (x264).
    licenceLabel = textLabel(this, "licenceLabel",
                             QStringLiteral("Free software under the GNU General Public\n"
                                            "License, version 3 or later; no warranty."),
                             {317, 158});
    creditsLabel = textLabel(this, "creditsLabel",
                             QStringLiteral("Built on Qt, FFmpeg, x264, libjpeg-turbo, giflib "
                                            "and SDL2."),
                             {8, 212});

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(489, 207, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::Label2Click()
{
    if (networkPresent()) {
        QDesktopServices::openUrl(publisherPage);
        return;
    }
    ui::showMessage(this, QStringLiteral("Please log on to the internet..."));
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid only for mouse events. Returning true
    // ends the handling here, so the label itself does not get the release.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
