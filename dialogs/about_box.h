#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

// The About window: product name and version, a link to the publisher's web page, the
// licence and the libraries the program is built on.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // networkPresent tells whether the link may be opened; the system's answer by default.
    explicit TAboutBox(QWidget *owner = nullptr, std::function<bool()> networkPresent = {});

    static const QUrl publisherPage;

    // Opens the publisher's page in the desktop's browser when a network is present, else
    // asks the user to log on.
    void Label2Click();

    QLabel *Image2; // the large picture on the left
    QLabel *Image1; // the small icon
    QLabel *ProductName;
    QLabel *Label5; // "Version 3.0"
    QLabel *Label2; // the publisher's link
    QLabel *licenceLabel;
    QLabel *creditsLabel;
    QPushButton *OKButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> networkPresent;
};
