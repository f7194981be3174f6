// Plays a show in the preview as "Preview" does, for measuring whether it keeps time: the
// photos are added as "Add Images" adds them, each shown 3 s at 25 fps in 1920 x 1080, zooming
// in, with 1-second crossfades, the sound file under them. Prints the frames shown, those
// passed over because they were late, the size drawn at, and the wall time.
// Usage: preview_play SOUND PHOTO...   (SOUND may be "-" for none)
#include "app/form1.h"
#include "app/show_preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: preview_play SOUND PHOTO...\n", stderr);
        return 2;
    }
    const QString sound = arguments.takeFirst();
    TForm1 form;
    form.addPictureFiles(arguments);
    compose::ProprietesAvi settings = form.proprietes_AVI;
    settings.AviWidth = 1920;
    settings.AviHeight = 1080;
    settings.FramesPerSecond = 25;
    settings.Motion = compose::MotionKind::ZoomIn;
    settings.Transition = compose::TransitionKind::Crossfade;
    settings.TransitionSeconds = 1;
    settings.WaveFile = sound == u"-" ? QString() : sound;
    const compose::CompositionRun run = compose::prepareRun(
        form.pictureList, std::vector<std::int32_t>(std::size_t(form.pictureList.size()), 75),
        settings);

    QElapsedTimer wall;
    wall.start();
    ShowPreview preview(run, 0);
    preview.show();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (preview.shownFrame() >= 0 && preview.clockFrame() >= preview.shownFrame()
            && preview.shownFrame() + 1
                   == int(run.FrameList.size()) * 75 - (int(run.FrameList.size()) - 1) * 25)
            application.quit();
    });
    watch.start(20);
    application.exec();
    const QSize size = preview.drawingSize();
    std::printf("frames %d, late %d, drawn at %dx%d, sound %s, %.2f s\n", preview.shownFrame() + 1,
                preview.lateFrames(), size.width(), size.height(),
                settings.WaveFile.isEmpty() ? "none" : "yes", wall.elapsed() / 1000.0);
    return 0;
}
