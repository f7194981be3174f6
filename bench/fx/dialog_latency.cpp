// How long the effects dialog keeps the user waiting while a slider is dragged over a
// large picture: a slider step every 15 ms (renders keep running and being superseded) and
// a 5 ms timer whose ticks can only come as often as the event loop is free: the longest
// gap between two ticks is the longest an input would wait.
// Usage: fx_dialog_latency [EFFECT] [WIDTH HEIGHT] [SECONDS]; an EFFECT that is no list
// text ("none") selects nothing, so the same drag renders nothing: the baseline of a busy
// machine.
#include "fx/effect_table.h"
#include "fx/effects_dialog.h"
#include "fx/fx_picture_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class NoList : public fx::FxPictureList
{
public:
    QString selectedEntryName() const override { return {}; }
    void appendEntry(const QString &, const QImage &) override { }
};

QImage photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *px = picture.scanLine(y);
        for (int x = 0; x < width; ++x, px += 3) {
            px[0] = static_cast<std::uint8_t>(x * 7 + y);
            px[1] = static_cast<std::uint8_t>(y * 3 + x / 5);
            px[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
        }
    }
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const char *effect = argc > 1 ? argv[1] : "fisheye";
    const int width = argc > 3 ? std::atoi(argv[2]) : 4000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 3000;
    const int seconds = argc > 4 ? std::atoi(argv[4]) : 5;

    NoList list;
    fx::TOKBottomDlg2 dialog(photo(width, height), list);
    dialog.show();
    auto *slider = dialog.findChild<QSlider *>("TrackBar1");
    dialog.findChild<QListWidget *>("ListBox2")->setCurrentRow(fx::findEffect(effect));

    QElapsedTimer clock;
    clock.start();
    std::vector<double> gapsMs;
    qint64 lastTick = 0;
    QTimer probing;
    QObject::connect(&probing, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gapsMs.push_back((now - lastTick) / 1e6);
        lastTick = now;
    });
    probing.start(5);

    int direction = 1;
    QTimer dragging;
    QObject::connect(&dragging, &QTimer::timeout, [&] {
        if (slider->value() == slider->maximum() || slider->value() == slider->minimum())
            direction = -direction;
        slider->setValue(slider->value() + direction);
    });
    dragging.start(15);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();

    // The first gap runs from the start of the clock.
    if (gapsMs.size() < 2)
        return 1;
    gapsMs.erase(gapsMs.begin());
    std::sort(gapsMs.begin(), gapsMs.end());
    std::printf("%s on %dx%d, %zu ticks of 5 ms: gap median %.1f ms, 99%% %.1f ms, worst %.1f "
                "ms (goal: worst under 50 ms)\n",
                effect, width, height, gapsMs.size(), gapsMs[gapsMs.size() / 2],
                gapsMs[gapsMs.size() * 99 / 100], gapsMs.back());
    return 0;
}
