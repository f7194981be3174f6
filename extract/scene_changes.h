#pragma once

#include <QImage>

#include <array>
#include <deque>
#include <utility>
#include <vector>

// Finds the first frame of each scene among frames given in order. A cut is a frame whose
// colours differ from the frame before by more than the threshold (the share of the colour
// histogram that moves, 0 to 1) and stay different: brightness is evened out first, so a
// fade does not count; a change that returns within a few frames (a flash) does not count;
// colours that only move about the picture (a pan) keep their histogram.
class SceneChanges
{
public:
    explicit SceneChanges(double threshold);

    static constexpr double defaultThreshold = 0.35;
    // Frames looked at after a candidate cut, and before it, to tell a flash from a cut.
    static constexpr int settleFrames = 4;

    // The next frame. Returns the scene starts decided by it, with their pictures; the
    // first frame given is always one.
    std::vector<std::pair<int, QImage>> add(int frame, const QImage &picture);
    // At the end of the frames: the starts still waiting for frames after them.
    std::vector<std::pair<int, QImage>> finish();

    // Coarse levels of each of red, green and blue: a pan moves few colours across them.
    static constexpr int levels = 4;
    static constexpr int bins = levels * levels * levels;
    using Histogram = std::array<float, bins>;
    // The colour histogram of a picture (24 or 32 bits), brightness evened out.
    static Histogram histogram(const QImage &picture);
    // 0 for the same colours, 1 for none in common.
    static double distance(const Histogram &a, const Histogram &b);

private:
    struct Seen
    {
        int frame;
        QImage picture;
        Histogram histogram;
    };
    // Decides whether the frame at `index` of the window starts a scene; all the frames
    // that decision needs are in the window, or none will come.
    bool startsScene(std::size_t index) const;
    std::vector<std::pair<int, QImage>> decideUpTo(std::size_t count);

    double threshold;
    bool first = true;
    // Recent frames: settleFrames + 1 before the next undecided one, and those after it.
    std::deque<Seen> window;
    std::size_t undecided = 0; // index in window of the next frame to decide
};
