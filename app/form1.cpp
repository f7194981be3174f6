#include "app/form1.h"

#include "app/error_box.h"

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(applicationTitle));
    resize(905, 459);
    // The settings, FxChanged and OutputFileName start from their member initialisers; the
    // AVI file services start right before the scratch file name is taken.
    ScratchFileName = scratchFile.fileName();
}

TForm1::~TForm1()
{
    // The scratch file goes first, then the AVI file services end, then the lists go.
    scratchFile.remove();
}
