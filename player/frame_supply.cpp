#include "player/frame_supply.h"

#include "imaging/dib_image.h"
#include "vfw/frame_decoder.h"

#include <memory>
#include <utility>

namespace {

using HeldDib = std::shared_ptr<const vfw::PackedDib>;

// The decoder's picture for the frame, in the decoder's own buffer when the layout allows
// (the image keeps that buffer from the decoder until its last copy goes), else converted.
// Null when the decoder gives none.
QImage decodeFrame(vfw::GetFrame &decoder, int position)
{
    HeldDib dib = decoder.heldFrame(position);
    QImage layout;
    if (!dib)
        return {};
    if (!imaging::wrapDecodedFrame(dib->bytes.data(), layout))
        return imaging::imageFromPackedDib(dib->bytes.data(), layout) ? layout : QImage();
    auto *holder = new HeldDib(std::move(dib));
    return QImage(
        layout.constBits(), layout.width(), layout.height(), layout.bytesPerLine(), layout.format(),
        [](void *held) { delete static_cast<HeldDib *>(held); }, holder);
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
        // Let go of the old picture first, so the decoder can write into its buffer again.
        current = QImage();
        if (aheadPosition == position) {
            current = std::exchange(ahead, QImage());
            aheadPosition = -1;
        } else {
            // The worker is idle, so the decoder is this thread's until the next decodeAhead.
            current = decodeFrame(*decoder, position);
        }
        currentPosition = position;
    }
    return current.isNull() ? nullptr : &current;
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
        wanted = position;
        aheadPosition = -1;
        ahead = QImage();
    }
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    wake.notify_one();
}

void FrameSupply::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || wanted >= 0; });
        if (stopping)
            return;
        const int position = wanted;
        lock.unlock();
        QImage picture = decodeFrame(*decoder, position);
        lock.lock();
        ahead = std::move(picture);
        aheadPosition = position;
        wanted = -1;
        idle.notify_all();
    }
}
