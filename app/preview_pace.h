#pragma once

#include <QSize>
#include <deque>
#include <vector>

// Chooses the size the preview draws at: the largest that the machine draws in time. A size
// whose frames take most of a frame's time, judged by the median of the last few so that one
// slow frame (a picture still being read) does not count, gives way to the next smaller one.
// It never grows again, so the picture does not flicker between sizes.
class PreviewPace
{
public:
    PreviewPace(QSize largest, int framesPerSecond);

    QSize size() const { return sizes[current]; }
    // Records how long a frame took to draw; true when the size has just become smaller.
    bool drawn(double milliseconds);

    // The largest size, then smaller ones of its shape, down to 160 pixels wide.
    static std::vector<QSize> sizesFor(QSize largest);

    static constexpr std::size_t judgedFrames = 8;
    static constexpr double busiest = 0.75; // of a frame's time

private:
    std::vector<QSize> sizes;
    std::size_t current = 0;
    double frameMilliseconds;
    std::deque<double> recent;
};
