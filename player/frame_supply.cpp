#include "player/frame_supply.h"

#include "imaging/dib_image.h"

#include <cstring>
#include <utility>

namespace {

enum class Decoded { None, Borrowed, Converted };

// The decoder's picture for the frame: its own memory when the layout allows, else converted.
Decoded decodeFrame(vfw::PGETFRAME decoder, int position, QImage &picture)
{
    const void *dib = vfw::AVIStreamGetFrame(decoder, position);
    if (!dib)
        return Decoded::None;
    if (imaging::wrapDecodedFrame(dib, picture))
        return Decoded::Borrowed;
    return imaging::imageFromPackedDib(dib, picture) ? Decoded::Converted : Decoded::None;
}

// Copies the pixels into `target`, whose memory is reused when it already has the shape.
void copyPixels(const QImage &source, QImage &target)
{
    if (target.size() != source.size() || target.format() != source.format())
        target = QImage(source.size(), source.format());
    const auto rowBytes = std::size_t(source.bytesPerLine());
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
}

} // namespace

FrameSupply::FrameSupply(vfw::GetFramePtr decoder)
    : decoder(std::move(decoder))
{ }

FrameSupply::~FrameSupply()
{
    if (!worker.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

const QImage *FrameSupply::frame(int position)
{
    std::unique_lock lock(mutex);
    if (position != currentPosition) {
        idle.wait(lock, [this] { return wanted < 0; });
        if (currentBorrowed)
            current = QImage(); // never hand the decoder's memory to the worker
        if (aheadPosition == position) {
            std::swap(current, ahead);
            currentFound = aheadFound;
            currentBorrowed = false;
            aheadPosition = -1;
        } else {
            // The worker is idle, so the decoder is this thread's until the next decodeAhead.
            const Decoded decoded = decodeFrame(decoder.get(), position, current);
            currentFound = decoded != Decoded::None;
            currentBorrowed = decoded == Decoded::Borrowed;
        }
        currentPosition = position;
    }
    return currentFound ? &current : nullptr;
}

void FrameSupply::decodeAhead(int position)
{
    {
        std::unique_lock lock(mutex);
        if (wanted == position || (wanted < 0 && aheadPosition == position)
            || position == currentPosition)
            return;
        // One position at a time: a request still running finishes first.
        idle.wait(lock, [this] { return wanted < 0; });
        // The worker reuses the decoder's memory: the picture shown keeps a copy.
        if (currentBorrowed) {
            current = current.copy();
            currentBorrowed = false;
        }
        wanted = position;
        aheadPosition = -1;
    }
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    wake.notify_one();
}

void FrameSupply::run()
{
    QImage picture;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || wanted >= 0; });
        if (stopping)
            return;
        const int position = wanted;
        lock.unlock();
        const bool found = decodeFrame(decoder.get(), position, picture) != Decoded::None;
        if (found)
            copyPixels(picture, ahead);
        lock.lock();
        aheadPosition = position;
        aheadFound = found;
        wanted = -1;
        idle.notify_all();
    }
}
