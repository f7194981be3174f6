/*
 * Steps through a list of shrinking sizes as measured drawing times show the present one to be too
 * slow.
 */
#include "app/preview_pace.h"

#include <algorithm>

namespace {

constexpr int smallestWidth = 160;

} // namespace

PreviewPace::PreviewPace(QSize largest, int framesPerSecond)
    : sizes(sizesFor(largest))
    , frameMilliseconds(1000.0 / std::max(framesPerSecond, 1))
{ }

std::vector<QSize> PreviewPace::sizesFor(QSize largest)
{
    std::vector<QSize> sizes {largest};
    for (const double scale : {0.75, 0.5, 0.375, 0.25}) {
        // Halving as an integer and doubling again rounds down to an even number: a width of 1366
        // at 0.25 gives 341, then 340.
        const QSize smaller(int(largest.width() * scale) / 2 * 2,
                            int(largest.height() * scale) / 2 * 2);
        if (smaller.width() < smallestWidth || smaller.height() < 2)
            break;
        sizes.push_back(smaller);
    }
    return sizes;
}

bool PreviewPace::drawn(double milliseconds)
{
    recent.push_back(milliseconds);
    if (recent.size() > judgedFrames)
        recent.pop_front();
    if (recent.size() < judgedFrames || current + 1 == sizes.size())
        return false;
    std::vector<double> sorted(recent.begin(), recent.end());
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    // At 25 frames per second the limit is 30 ms. The element at index 4 of 8 exceeds it once four
    // of the frames do.
    if (sorted[sorted.size() / 2] <= busiest * frameMilliseconds)
        return false;
    ++current;
    // Times taken at the larger size must not judge the new one, so eight fresh frames are needed
    // before the next step.
    recent.clear();
    return true;
}
