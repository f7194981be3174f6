#include "app/application.h"
#include "app/error_box.h"
#include "app/form1.h"
#include "extract/form5.h"

#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    Application application(argc, argv);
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
