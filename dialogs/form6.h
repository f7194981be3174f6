#pragma once

#include <QDialog>

class QPlainTextEdit;

// The help window: a scrolling page of short help texts. Every opening is a new window, so
// whatever the user types into a text box is gone the next time.
class TForm6 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm6(QWidget *owner = nullptr);

    QPlainTextEdit *Memo1; // buttons
    QPlainTextEdit *Memo2; // menus
    QPlainTextEdit *Memo3; // extractor
};
