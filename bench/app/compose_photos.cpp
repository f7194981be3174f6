// The main window with a long list of large photos, for measuring its memory from outside:
// the photos are added as "Add Images" adds them, then either each picture is read once as a
// run reads it (--add-only), or the list is composed by "Create AVI" into a Motion JPEG
// video of 1920 x 1080, its dialogs answered as a user would.
// Usage: app_compose_photos [--add-only] OUTPUT PHOTO...   (OUTPUT gets ".avi" appended)
#include "app/form1.h"
#include "vfw/codecs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

class MotionJpeg : public vfw::CompressionProvider
{
public:
    bool chooseOptions(vfw::PAVISTREAM, unsigned, vfw::AVICOMPRESSOPTIONS &options) override
    {
        const vfw::CodecInfo *codec = vfw::findCompressor("mjpeg");
        if (!codec)
            return false;
        options.fccType = vfw::streamtypeVIDEO;
        options.fccHandler = codec->fourcc;
        options.dwQuality = vfw::ICQUALITY_DEFAULT;
        options.dwFlags = vfw::AVICOMPRESSF_VALID;
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool addOnly = !arguments.isEmpty() && arguments.first() == u"--add-only";
    if (addOnly)
        arguments.removeFirst();
    if (arguments.size() < 2) {
        std::fputs("usage: app_compose_photos [--add-only] OUTPUT PHOTO...\n", stderr);
        return 2;
    }
    const QString output = arguments.takeFirst();

    TForm1 form;
    form.show();
    form.addPictureFiles(arguments);
    std::printf("%d entries\n", form.pictureList.size());
    if (addOnly) {
        qint64 pixels = 0;
        for (int i = 0; i < form.pictureList.size(); ++i) {
            const QImage picture = form.pictureList.picture(i);
            pixels += qint64(picture.width()) * picture.height();
        }
        std::printf("%lld pixels read\n", static_cast<long long>(pixels));
        return 0;
    }

    MotionJpeg compression;
    vfw::setCompressionProvider(&compression);
    form.proprietes_AVI.AviWidth = 1920;
    form.proprietes_AVI.AviHeight = 1080;
    int result = 0;
    QTimer answerDialogs;
    QObject::connect(&answerDialogs, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(output);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            std::fprintf(stderr, "%s\n", qPrintable(box->text()));
            result = 1;
            box->accept();
        }
    });
    answerDialogs.start(10);
    form.Btn_CreateClick();
    vfw::setCompressionProvider(nullptr);
    return result;
}
