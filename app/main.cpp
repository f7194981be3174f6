#include "app/application.h"
#include "app/error_box.h"
#include "app/form1.h"
#include "app/scratch_file.h"
#include "extract/form5.h"

#include <QDir>
#include <QIcon>

#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    Application application(argc, argv);
    // The installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pictoreel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pictoreel")));
    // Scratch folders of runs that were killed are not left to pile up.
    removeAbandonedScratchFolders(QDir::tempPath());
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm5> form5;
    try {
        // Start-up windows in creation order: TForm1, TAboutBox, TForm6, TFrm_Prop,
        // TOKBottomDlg, TForm5, each made right after the one before it. Only the main
        // window is shown.
        form1 = std::make_unique<TForm1>();
        // The frame capture window lives from start to exit, so the extractor's player and
        // its grabbed frames outlast each extractor dialog.
        form5 = std::make_unique<TForm5>();
    } catch (const std::exception &failure) {
        showErrorBox(nullptr, QString::fromStdString(failure.what()));
        return 1;
    }
    form1->show();
    return application.exec();
}
