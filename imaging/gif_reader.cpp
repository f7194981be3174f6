/*
 * Turns the bytes of a GIF file into one full-screen picture per frame, using giflib for parsing.
 * The work has two phases: first every frame's colour indices and extension blocks are read into
 * giflib's own structures while the memory needed is added up, then the frames are drawn in file
 * order onto one canvas that is copied after each. The canvas carries state from frame to frame,
 * so no frame can be drawn alone. Failures leave as exceptions, and the handle's deleter then
 * releases what giflib holds.
 */
#include "imaging/gif_reader.h"

#include "imaging/error.h"
#include "imaging/picture_limit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

extern "C" {
#include <gif_lib.h>
}

namespace imaging {
namespace {

// Bounds checked before any memory is taken: the screen and each frame (the pixel limit of
// every picture), and everything one file decodes to, the frames' pixels and the composited
// pictures.
constexpr std::int64_t maxDecodedBytes = std::int64_t(1) << 30;

// Read cursor over the caller's bytes, which it only borrows. It must live as long as the giflib
// handle, which reaches it through UserData.
struct Source
{
    const QByteArray *data;
    qsizetype position;
};

// The read callback for giflib. Near the end of the data it copies only what is left and returns
// that smaller count, which giflib takes as a failed read, so a cut file ends in an error. The
// position never passes the size.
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

// The code may be one that giflib has no text for; GifErrorString then returns null and the
// general message is used.
[[noreturn]] void failGif(int error)
{
    const char *text = GifErrorString(error);
    throw pictoreel::Error(text ? text : "malformed GIF file");
}

// Reads one frame's pixels, interlaced or not, into memory of our own.
bool readRaster(GifFileType *gif, SavedImage &frame)
{
    const GifImageDesc &desc = frame.ImageDesc;
    // giflib releases this buffer with free() when the file is closed, so it must come from malloc
    // and not from new.
    frame.RasterBits = static_cast<GifByteType *>(
        std::malloc(std::size_t(desc.Width) * std::size_t(desc.Height)));
    if (!frame.RasterBits)
        throw std::bad_alloc();
    // The int product fits because readAllFrames has already held the frame's pixels to at most
    // 2^30.
    if (!desc.Interlace)
        return DGifGetLine(gif, frame.RasterBits, desc.Width * desc.Height) == GIF_OK;
    // Interlaced rows arrive in four passes. For a height of 10 they are rows 0 and 8, then 4,
    // then 2 and 6, then 1, 3, 5, 7 and 9; each is written straight to its final place.
    constexpr int firstRow[] = {0, 4, 2, 1}, rowStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = firstRow[pass]; y < desc.Height; y += rowStep[pass])
            if (DGifGetLine(gif, frame.RasterBits + qsizetype(y) * desc.Width, desc.Width)
                != GIF_OK)
                return false;
    return true;
}

// Keeps an extension and its continuation blocks for the frame that follows.
bool readExtension(GifFileType *gif)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    while (block) {
        // The first byte of a block is its length and the data follows it. GifAddExtensionBlock
        // stores a copy, so the next read may reuse giflib's buffer.
        if (GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks, code, block[0],
                                 block + 1)
            != GIF_OK)
            return false;
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
        // Only the first block keeps the extension's own code; later ones are marked as
        // continuations, so they are not taken for new extensions.
        code = CONTINUE_EXT_FUNC_CODE;
    }
    return true;
}

// What DGifSlurp does, but every frame's size is checked before its pixels are allocated, so
// a small file cannot claim gigabytes.
void readAllFrames(GifFileType *gif, std::int64_t screenBytes)
{
    std::int64_t decodedBytes = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (record != TERMINATE_RECORD_TYPE) {
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            failGif(gif->Error);
        if (record == EXTENSION_RECORD_TYPE && !readExtension(gif))
            failGif(gif->Error);
        // The terminator record also passes here, and the loop condition then ends the walk.
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) != GIF_OK)
            failGif(gif->Error);
        // DGifGetImageDesc has just appended this entry. The reference holds only until the next
        // frame, when the array may move.
        SavedImage &frame = gif->SavedImages[gif->ImageCount - 1];
        const GifImageDesc &desc = frame.ImageDesc;
        const std::int64_t pixels = std::int64_t(desc.Width) * desc.Height;
        if (desc.Width <= 0 || desc.Height <= 0)
            throw pictoreel::Error("a GIF frame has no pixels");
        checkPictureSize("a GIF frame", desc.Width, desc.Height);
        // Counts one byte per index plus one RGB32 copy of the screen. With a 1000x1000 screen and
        // full frames that is 5,000,000 bytes a frame, so 214 frames fit and the 215th is refused.
        decodedBytes += pixels + screenBytes;
        if (decodedBytes > maxDecodedBytes)
            throw pictoreel::Error("the GIF file's frames need more than 1 GiB of memory");
        if (!readRaster(gif, frame))
            failGif(gif->Error);
        // Hands the collected blocks to this frame and leaves the file's list empty. Otherwise the
        // next frame would inherit them and both owners would free the same memory.
        frame.ExtensionBlocks = std::exchange(gif->ExtensionBlocks, nullptr);
        frame.ExtensionBlockCount = std::exchange(gif->ExtensionBlockCount, 0);
    }
}

// Gives opaque black for a missing table or an index beyond its end, so a damaged index never
// reads outside the table.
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

// Clamps both edges to the canvas. On a screen 100 wide, a frame at 80 of width 50 gives 80 to
// 100, and one at 120 gives 100 to 100, which is empty.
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
    // Indices are bytes, so 256 entries cover each possible value and the inner loop needs no
    // range check.
    QRgb lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = mapColour(map, i);
    for (int y = area.top; y < area.bottom; ++y) {
        // Rows in the raster are as wide as the frame, not the clipped area, so the stride is
        // desc.Width even when part of the frame lies off the screen.
        const GifByteType *in
            = frame.RasterBits + qsizetype(y - desc.Top) * desc.Width + (area.left - desc.Left);
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y)) + area.left;
        // Skipped pixels keep what the canvas already shows. NO_TRANSPARENT_COLOR is -1, which no
        // byte equals, so a frame without transparency is drawn whole.
        for (int x = 0; x < area.right - area.left; ++x)
            if (in[x] != transparent)
                out[x] = lookup[in[x]];
    }
}

} // namespace

std::vector<QImage> decodeGifFrames(const QByteArray &data, std::vector<int> *delays)
{
    // Declared before the handle so that it is destroyed after it.
    Source source {&data, 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, readFromSource, &error));
    // No GifFileType exists to hold the error when opening fails, so the code comes back through
    // the separate variable.
    if (!gif)
        failGif(error);
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        throw pictoreel::Error("invalid GIF screen size");
    const std::int64_t screenPixels = std::int64_t(gif->SWidth) * gif->SHeight;
    checkPictureSize("the GIF screen", gif->SWidth, gif->SHeight);
    readAllFrames(gif.get(), screenPixels * 4);
    if (gif->ImageCount <= 0)
        throw pictoreel::Error("the GIF file holds no picture");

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
        // These defaults stay in force for a frame without a graphics control block, since the
        // result of the next call is ignored: no disposal, no delay, no transparency.
        GraphicsControlBlock control {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);

        // The state to go back to must be saved before the frame is drawn; the copy is made only
        // for frames that ask for it.
        const QImage before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
        drawFrame(canvas, frame, map, control.TransparentColor);
        frames.push_back(canvas.copy());
        if (delays)
            delays->push_back(control.DelayTime * 10);

        // Disposal comes after the picture was stored, so it changes only what the next frame is
        // drawn on. The background fill covers the frame's clipped area, not the whole screen.
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            fillArea(canvas, frameArea(frame.ImageDesc, canvas), background);
        else if (control.DisposalMode == DISPOSE_PREVIOUS)
            canvas = before;
    }
    return frames;
}

} // namespace imaging
