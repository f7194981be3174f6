#include "extract/scene_changes.h"

#include <algorithm>

namespace {

// Sample points across the picture: enough for a histogram, few enough for any size.
constexpr int samplesAcross = 96;
constexpr int samplesDown = 54;

} // namespace

SceneChanges::SceneChanges(double threshold)
    : threshold(threshold)
{ }

SceneChanges::Histogram SceneChanges::histogram(const QImage &picture)
{
    const QImage image = picture.format() == QImage::Format_BGR888
        ? picture
        : picture.convertToFormat(QImage::Format_BGR888);
    const int columns = std::min(samplesAcross, image.width());
    const int rows = std::min(samplesDown, image.height());
    std::vector<std::array<int, 3>> samples;
    samples.reserve(std::size_t(columns) * std::size_t(rows));
    long long lumaSum = 0;
    for (int j = 0; j < rows; ++j) {
        const uchar *row = image.constScanLine(int((long long)(j)*image.height() / rows));
        for (int i = 0; i < columns; ++i) {
            const uchar *p = row + 3 * ((long long)(i)*image.width() / columns);
            samples.push_back({p[2], p[1], p[0]});
            lumaSum += 77 * p[2] + 150 * p[1] + 29 * p[0];
        }
    }
    Histogram histogram {};
    if (samples.empty())
        return histogram;
    // A fade scales every colour alike: scaling them back to a middle brightness makes the
    // frames of a fade alike. The gain is held for nearly black frames, whose colours
    // would otherwise be mostly noise.
    const double meanLuma = double(lumaSum) / 256.0 / double(samples.size());
    const double gain = std::min(128.0 / std::max(meanLuma, 1.0), 16.0);
    const float weight = 1.0f / float(samples.size());
    for (const auto &rgb : samples) {
        int index = 0;
        for (int c = 0; c < 3; ++c)
            index = index * levels
                + std::min(int(rgb[std::size_t(c)] * gain) * levels / 256, levels - 1);
        histogram[std::size_t(index)] += weight;
    }
    return histogram;
}

double SceneChanges::distance(const Histogram &a, const Histogram &b)
{
    double common = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        common += std::min(a[i], b[i]);
    return std::clamp(1.0 - common, 0.0, 1.0);
}

std::vector<std::pair<int, QImage>> SceneChanges::add(int frame, const QImage &picture)
{
    window.push_back({frame, picture, histogram(picture)});
    std::vector<std::pair<int, QImage>> starts;
    if (std::exchange(first, false)) {
        starts.emplace_back(frame, picture);
        undecided = 1;
    }
    // A frame is decided once settleFrames frames follow it.
    if (window.size() > undecided + settleFrames) {
        auto more = decideUpTo(window.size() - settleFrames);
        starts.insert(starts.end(), more.begin(), more.end());
    }
    // Keep only what later decisions look back at.
    while (undecided > std::size_t(settleFrames) + 1) {
        window.pop_front();
        --undecided;
    }
    return starts;
}

std::vector<std::pair<int, QImage>> SceneChanges::finish()
{
    auto starts = decideUpTo(window.size());
    window.clear();
    undecided = 0;
    first = true;
    return starts;
}

std::vector<std::pair<int, QImage>> SceneChanges::decideUpTo(std::size_t count)
{
    std::vector<std::pair<int, QImage>> starts;
    for (; undecided < count; ++undecided)
        if (startsScene(undecided))
            starts.emplace_back(window[undecided].frame, window[undecided].picture);
    return starts;
}

bool SceneChanges::startsScene(std::size_t index) const
{
    if (index == 0)
        return false;
    const Histogram &before = window[index - 1].histogram;
    const Histogram &candidate = window[index].histogram;
    if (distance(before, candidate) <= threshold)
        return false;
    // A flash ends: the frames after it look like those before it again.
    for (std::size_t k = index + 1; k < window.size() && k <= index + settleFrames; ++k)
        if (distance(before, window[k].histogram) <= threshold)
            return false;
    // The end of a flash: this frame looks like one shortly before the flash.
    for (std::size_t back = 2; back <= std::size_t(settleFrames) + 1 && back <= index; ++back)
        if (distance(window[index - back].histogram, candidate) <= threshold)
            return false;
    return true;
}
