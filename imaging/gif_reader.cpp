#include "imaging/gif_reader.h"

#include "imaging/error.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <gif_lib.h>
}

namespace imaging {
namespace {

constexpr std::int64_t maxPixels = std::int64_t(1) << 28;

struct Source
{
    const QByteArray *data;
    qsizetype position;
};

int readFromSource(GifFileType *gif, GifByteType *into, int length)
{
    auto *source = static_cast<Source *>(gif->UserData);
    const qsizetype available
        = std::min<qsizetype>(length, source->data->size() - source->position);
    std::memcpy(into, source->data->constData() + source->position, size_t(available));
    source->position += available;
    return static_cast<int>(available);
}

struct GifCloser
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void failGif(int error)
{
    const char *text = GifErrorString(error);
    throw pictoreel::Error(text ? text : "malformed GIF file");
}

QRgb mapColour(const ColorMapObject *map, int index)
{
    if (!map || index < 0 || index >= map->ColorCount)
        return qRgb(0, 0, 0);
    const GifColorType &c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

// The part of a frame that lies on the logical screen.
struct Area
{
    int left, top, right, bottom;
    bool isEmpty() const { return left >= right || top >= bottom; }
};

Area frameArea(const GifImageDesc &desc, const QImage &canvas)
{
    return {std::clamp(desc.Left, 0, canvas.width()), std::clamp(desc.Top, 0, canvas.height()),
            std::clamp(desc.Left + desc.Width, 0, canvas.width()),
            std::clamp(desc.Top + desc.Height, 0, canvas.height())};
}

void fillArea(QImage &canvas, const Area &area, QRgb colour)
{
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(canvas.scanLine(y)) + area.left,
                    area.right - area.left, colour);
}

void drawFrame(QImage &canvas, const SavedImage &frame, const ColorMapObject *map, int transparent)
{
    const GifImageDesc &desc = frame.ImageDesc;
    const Area area = frameArea(desc, canvas);
    if (area.isEmpty())
        return;
    QRgb lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = mapColour(map, i);
    for (int y = area.top; y < area.bottom; ++y) {
        const GifByteType *in
            = frame.RasterBits + qsizetype(y - desc.Top) * desc.Width + (area.left - desc.Left);
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y)) + area.left;
        for (int x = 0; x < area.right - area.left; ++x)
            if (in[x] != transparent)
                out[x] = lookup[in[x]];
    }
}

} // namespace

std::vector<QImage> decodeGifFrames(const QByteArray &data, std::vector<int> *delays)
{
    Source source {&data, 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, readFromSource, &error));
    if (!gif)
        failGif(error);
    if (DGifSlurp(gif.get()) != GIF_OK)
        failGif(gif->Error);
    if (gif->ImageCount <= 0)
        throw pictoreel::Error("the GIF file holds no picture");
    if (gif->SWidth <= 0 || gif->SHeight <= 0
        || std::int64_t(gif->SWidth) * gif->SHeight > maxPixels)
        throw pictoreel::Error("invalid GIF screen size");

    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    if (canvas.isNull())
        throw pictoreel::Error("not enough memory for the GIF picture");
    const QRgb background = mapColour(gif->SColorMap, gif->SBackGroundColor);
    canvas.fill(background);

    std::vector<QImage> frames;
    frames.reserve(size_t(gif->ImageCount));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &frame = gif->SavedImages[i];
        const ColorMapObject *map
            = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (!map)
            throw pictoreel::Error("a GIF frame has no colour table");
        GraphicsControlBlock control {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);

        const QImage before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
        drawFrame(canvas, frame, map, control.TransparentColor);
        frames.push_back(canvas.copy());
        if (delays)
            delays->push_back(control.DelayTime * 10);

        if (control.DisposalMode == DISPOSE_BACKGROUND)
            fillArea(canvas, frameArea(frame.ImageDesc, canvas), background);
        else if (control.DisposalMode == DISPOSE_PREVIOUS)
            canvas = before;
    }
    return frames;
}

} // namespace imaging
