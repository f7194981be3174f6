#include "compose/placement.h"

#include "compose/timing.h"
#include "imaging/error.h"
#include "media/area_scaler.h"

#include <algorithm>
#include <cstring>

namespace compose {
namespace {

media::BgrRows rowsOf(QImage &picture)
{
    return {picture.bits(), picture.width(), picture.height(), picture.bytesPerLine()};
}

media::BgrRows rowsOf(const QImage &picture)
{
    return {const_cast<std::uint8_t *>(picture.constBits()), picture.width(), picture.height(),
            picture.bytesPerLine()};
}

// Frame pixels of the rectangle, clipped to the frame.
media::BgrRows rowsOf(QImage &frame, const QRect &rect)
{
    return {frame.bits() + qsizetype(rect.top()) * frame.bytesPerLine() + rect.left() * 3,
            rect.width(), rect.height(), frame.bytesPerLine()};
}

void scale(const media::BgrRows &from, const media::BgrRows &to, media::ScaleFilter filter)
{
    if (!media::scaleBgr(from, to, filter))
        throw pictoreel::Error("The picture could not be scaled to the frame");
}

QImage newPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    if (picture.isNull())
        throw std::bad_alloc();
    return picture;
}

// The picture scaled to the whole rectangle, then the part of it that lies on the frame
// copied there. Only the columns and rows of the picture that reach the frame are scaled, so
// a crop never makes a picture much larger than the frame.
void drawCovering(const QImage &source, QImage &frame, const QRect &rect)
{
    const QRect visible = rect.intersected(frame.rect());
    if (visible == rect) {
        scale(rowsOf(source), rowsOf(frame, rect), media::ScaleFilter::Area);
        return;
    }
    // Source pixels under the visible part, widened to whole pixels: first column
    // floor(x w / rw), end ceil(x w / rw), on whole numbers so that an exact edge adds no
    // column the frame does not show.
    const auto sourceStart = [](int at, int sourceSize, int rectSize) {
        return int(std::int64_t(at) * sourceSize / rectSize);
    };
    const auto sourceEnd = [](int at, int sourceSize, int rectSize) {
        return int((std::int64_t(at) * sourceSize + rectSize - 1) / rectSize);
    };
    const int left = sourceStart(visible.left() - rect.left(), source.width(), rect.width());
    const int top = sourceStart(visible.top() - rect.top(), source.height(), rect.height());
    const int right = std::min(
        source.width(), sourceEnd(visible.right() + 1 - rect.left(), source.width(), rect.width()));
    const int bottom
        = std::min(source.height(),
                   sourceEnd(visible.bottom() + 1 - rect.top(), source.height(), rect.height()));
    // That part scaled at the rectangle's own scale: the frame takes the pixels it shows.
    const int partLeft = int(roundHalfEven(std::int64_t(left) * rect.width(), source.width()));
    const int partTop = int(roundHalfEven(std::int64_t(top) * rect.height(), source.height()));
    const int partRight = int(roundHalfEven(std::int64_t(right) * rect.width(), source.width()));
    const int partBottom
        = int(roundHalfEven(std::int64_t(bottom) * rect.height(), source.height()));
    QImage part = newPicture(partRight - partLeft, partBottom - partTop);
    const QImage sourcePart = source.copy(left, top, right - left, bottom - top);
    scale(rowsOf(sourcePart), rowsOf(part), media::ScaleFilter::Area);
    const QPoint offset(rect.left() + partLeft, rect.top() + partTop);
    const QRect shown = visible.intersected(QRect(offset, part.size()));
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        std::memcpy(frame.scanLine(y) + shown.left() * 3,
                    part.constScanLine(y - offset.y()) + (shown.left() - offset.x()) * 3,
                    size_t(shown.width()) * 3);
}

// A copy of the picture covering the frame, blurred by shrinking it to a sixteenth and
// enlarging it again, at half brightness.
void drawBlurredBackground(const QImage &source, QSize fullSize, QImage &frame)
{
    constexpr int shrink = 16;
    const QSize small(std::max(1, frame.width() / shrink), std::max(1, frame.height() / shrink));
    QImage blurred = newPicture(small.width(), small.height());
    drawCovering(source, blurred, keptProportionsRect(fullSize, small, KeepProportions::Crop));
    scale(rowsOf(blurred), rowsOf(frame), media::ScaleFilter::Bilinear);
    for (int y = 0; y < frame.height(); ++y) {
        std::uint8_t *row = frame.scanLine(y);
        for (int x = 0; x < frame.width() * 3; ++x)
            row[x] /= 2;
    }
}

} // namespace

QRect keptProportionsRect(QSize picture, QSize frame, KeepProportions mode)
{
    const std::int64_t w = picture.width(), h = picture.height();
    const std::int64_t W = frame.width(), H = frame.height();
    if (mode == KeepProportions::No || w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRect(QPoint(0, 0), frame);
    // W / w <= H / h: the width decides for bars, the height for a crop.
    const bool widthFits = W * h <= H * w;
    const bool byWidth = mode == KeepProportions::Crop ? !widthFits : widthFits;
    const std::int64_t sw = byWidth ? W : std::max<std::int64_t>(1, roundHalfEven(w * H, h));
    const std::int64_t sh = byWidth ? std::max<std::int64_t>(1, roundHalfEven(h * W, w)) : H;
    return QRect(int((W - sw) / 2), int((H - sh) / 2), int(sw), int(sh));
}

void drawKeepingProportions(const QImage &picture, QImage &frame, KeepProportions mode)
{
    drawKeepingProportions(picture, picture.size(), frame, mode);
}

void drawKeepingProportions(const QImage &picture, QSize fullSize, QImage &frame,
                            KeepProportions mode)
{
    const QImage source = picture.convertToFormat(QImage::Format_BGR888);
    const QRect rect = keptProportionsRect(fullSize, frame.size(), mode);
    switch (mode) {
    case KeepProportions::No:
    case KeepProportions::Crop:
        drawCovering(source, frame, rect);
        return;
    case KeepProportions::Bars:
        frame.fill(Qt::black);
        break;
    case KeepProportions::BlurredBars:
        drawBlurredBackground(source, fullSize, frame);
        break;
    }
    scale(rowsOf(source), rowsOf(frame, rect), media::ScaleFilter::Area);
}

} // namespace compose
