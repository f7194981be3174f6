// Smoothness of a moving picture, measured on decoded frames as an outsider would, and the
// synthetic pictures it is measured on.
//   motion_measure marks FILE W H       bright soft marks on black, 300 px apart
//   motion_measure lines FILE W H       upright one-pixel lines, black and white in turn
//   motion_measure track W H < frames   marks' velocity jitter, repeated and backward steps,
//                                       and how far the zoom is from geometric
//   motion_measure window W H < frames  standard deviation of a middle 64 x 64 window's mean
// Frames come as 8-bit grey, W x H bytes each (ffmpeg -f rawvideo -pix_fmt gray -).
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

using Frame = std::vector<std::uint8_t>;

bool readFrame(Frame &frame)
{
    return std::fread(frame.data(), 1, frame.size(), stdin) == frame.size();
}

int makePicture(bool marks, const char *file, int width, int height)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    picture.fill(0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (!marks) {
                row[x] = x % 2 ? 255 : 0;
                continue;
            }
            // Marks every 300 pixels, sigma 5, centred off the pixel grid.
            const double dx = std::fmod(x + 0.5, 300.0) - 150.25;
            const double dy = std::fmod(y + 0.5, 300.0) - 150.75;
            row[x] = std::uint8_t(std::lrint(250 * std::exp(-(dx * dx + dy * dy) / 50)));
        }
    }
    return picture.save(QString::fromLocal8Bit(file)) ? 0 : 1;
}

struct Mark
{
    double x = 0, y = 0;
    bool lost = false;
    std::vector<double> xs, ys;
};

// The brightness-weighted centre within `radius` of (x, y); false near the frame's edges.
bool centreNear(const Frame &frame, int width, int height, double &x, double &y)
{
    constexpr int radius = 9;
    const int cx = int(std::lrint(x)), cy = int(std::lrint(y));
    if (cx < radius + 2 || cy < radius + 2 || cx >= width - radius - 2 || cy >= height - radius - 2)
        return false;
    double total = 0, sx = 0, sy = 0;
    for (int j = cy - radius; j <= cy + radius; ++j)
        for (int i = cx - radius; i <= cx + radius; ++i) {
            const double v = frame[std::size_t(j) * width + i];
            total += v;
            sx += v * (i + 0.5);
            sy += v * (j + 0.5);
        }
    if (total < 500)
        return false;
    x = sx / total;
    y = sy / total;
    return true;
}

int track(int width, int height)
{
    Frame frame(std::size_t(width) * height);
    if (!readFrame(frame))
        return 1;
    // Marks: local maxima above 128 that are the brightest within 20 pixels.
    std::vector<Mark> marks;
    for (int y = 25; y < height - 25; ++y)
        for (int x = 25; x < width - 25; ++x) {
            const int v = frame[std::size_t(y) * width + x];
            if (v < 128)
                continue;
            bool peak = true;
            for (int j = -20; j <= 20 && peak; ++j)
                for (int i = -20; i <= 20 && peak; ++i)
                    if ((i || j)
                        && frame[std::size_t(y + j) * width + x + i]
                            > v - (j < 0 || (j == 0 && i < 0)))
                        peak = false;
            if (!peak)
                continue;
            Mark mark;
            mark.x = x + 0.5;
            mark.y = y + 0.5;
            if (centreNear(frame, width, height, mark.x, mark.y)) {
                mark.xs.push_back(mark.x);
                mark.ys.push_back(mark.y);
                marks.push_back(mark);
            }
        }
    int frames = 1;
    while (readFrame(frame)) {
        ++frames;
        for (Mark &mark : marks) {
            if (mark.lost)
                continue;
            // Predicted from the last step.
            const std::size_t n = mark.xs.size();
            double x = mark.x + (n > 1 ? mark.xs[n - 1] - mark.xs[n - 2] : 0);
            double y = mark.y + (n > 1 ? mark.ys[n - 1] - mark.ys[n - 2] : 0);
            if (!centreNear(frame, width, height, x, y)) {
                mark.lost = true;
                continue;
            }
            mark.x = x;
            mark.y = y;
            mark.xs.push_back(x);
            mark.ys.push_back(y);
        }
    }
    // Jitter: RMS of the second difference of position, over the marks followed throughout.
    double squares = 0, velocity = 0;
    long terms = 0, steps = 0, repeated = 0, backward = 0, kept = 0;
    std::vector<const Mark *> whole;
    for (const Mark &mark : marks)
        if (int(mark.xs.size()) == frames)
            whole.push_back(&mark);
    for (const Mark *mark : whole) {
        ++kept;
        const double overall
            = (mark->xs.back() - mark->xs.front()) + (mark->ys.back() - mark->ys.front());
        for (int t = 1; t < frames; ++t) {
            const double dx = mark->xs[t] - mark->xs[t - 1], dy = mark->ys[t] - mark->ys[t - 1];
            velocity += std::hypot(dx, dy);
            ++steps;
            if (std::hypot(dx, dy) < 0.005)
                ++repeated;
            else if ((dx + dy) * overall < 0)
                ++backward;
            if (t > 1) {
                const double ax = dx - (mark->xs[t - 1] - mark->xs[t - 2]);
                const double ay = dy - (mark->ys[t - 1] - mark->ys[t - 2]);
                squares += ax * ax + ay * ay;
                ++terms;
            }
        }
    }
    // Zoom: the frame's scale against the first frame, least squares about the marks' centre.
    std::vector<double> scales;
    for (int t = 0; t < frames && kept > 1; ++t) {
        double mx0 = 0, my0 = 0, mx = 0, my = 0;
        for (const Mark *m : whole) {
            mx0 += m->xs[0], my0 += m->ys[0], mx += m->xs[t], my += m->ys[t];
        }
        mx0 /= kept, my0 /= kept, mx /= kept, my /= kept;
        double num = 0, den = 0;
        for (const Mark *m : whole) {
            num += (m->xs[t] - mx) * (m->xs[0] - mx0) + (m->ys[t] - my) * (m->ys[0] - my0);
            den += (m->xs[0] - mx0) * (m->xs[0] - mx0) + (m->ys[0] - my0) * (m->ys[0] - my0);
        }
        scales.push_back(num / den);
    }
    double worstRatio = 0;
    if (scales.size() > 2) {
        const double mean
            = std::pow(scales.back() / scales.front(), 1.0 / double(scales.size() - 1));
        for (std::size_t t = 1; t < scales.size(); ++t)
            worstRatio = std::max(worstRatio, std::abs(scales[t] / scales[t - 1] / mean - 1));
    }
    std::printf("marks %ld, frames %d, velocity %.4f px/frame, jitter %.4f px/frame^2, repeated "
                "%ld of %ld steps, backward %ld, zoom %.5f over the run, zoom step off geometric "
                "by %.4f %%\n",
                kept, frames, steps ? velocity / double(steps) : 0.0,
                terms ? std::sqrt(squares / double(terms)) : 0.0, repeated, steps, backward,
                scales.empty() ? 1.0 : scales.back(), 100 * worstRatio);
    return kept > 0 ? 0 : 1;
}

int window(int width, int height)
{
    Frame frame(std::size_t(width) * height);
    std::vector<double> means;
    while (readFrame(frame)) {
        double sum = 0;
        for (int y = height / 2 - 32; y < height / 2 + 32; ++y)
            for (int x = width / 2 - 32; x < width / 2 + 32; ++x)
                sum += frame[std::size_t(y) * width + x];
        means.push_back(sum / 4096);
    }
    if (means.empty())
        return 1;
    double mean = 0, squares = 0;
    for (const double m : means)
        mean += m;
    mean /= double(means.size());
    for (const double m : means)
        squares += (m - mean) * (m - mean);
    std::printf("frames %zu, window mean %.3f, its standard deviation %.4f grey levels\n",
                means.size(), mean, std::sqrt(squares / double(means.size())));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && (!std::strcmp(argv[1], "marks") || !std::strcmp(argv[1], "lines")))
        return makePicture(!std::strcmp(argv[1], "marks"), argv[2], std::atoi(argv[3]),
                           std::atoi(argv[4]));
    if (argc == 4 && !std::strcmp(argv[1], "track"))
        return track(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && !std::strcmp(argv[1], "window"))
        return window(std::atoi(argv[2]), std::atoi(argv[3]));
    std::cerr << "usage: motion_measure marks|lines FILE W H | track|window W H < grey frames\n";
    return 2;
}
