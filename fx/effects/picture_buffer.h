#pragma once

#include "imaging/row_view.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace fx {

// Copies every row of one picture into another of the same size.
inline void copyPicture(const imaging::RowView &from, const imaging::RowView &to)
{
    for (int y = 0; y < from.height; ++y)
        std::memcpy(to.row(y), from.row(y), static_cast<std::size_t>(from.width) * 3);
}

// A 24-bit picture that a routine owns for the length of one call: a private copy to read
// unchanged pixels from while the original is written, or a small scratch picture.
class PictureBuffer
{
public:
    // All black.
    PictureBuffer(int width, int height)
        : PictureBuffer(width, height, std::make_unique<std::uint8_t[]>(byteCount(width, height)))
    { }

    explicit PictureBuffer(const imaging::RowView &original)
        // Every byte is copied over, so the bytes are not cleared first: at 1080p that was a
        // 6 MB memset on every call.
        : PictureBuffer(original.width, original.height,
                        std::make_unique_for_overwrite<std::uint8_t[]>(
                            byteCount(original.width, original.height)))
    {
        copyPicture(original, view_);
    }

    PictureBuffer(const PictureBuffer &) = delete;
    PictureBuffer &operator=(const PictureBuffer &) = delete;

    const imaging::RowView &view() const { return view_; }

private:
    PictureBuffer(int width, int height, std::unique_ptr<std::uint8_t[]> bytes)
        : bytes_(std::move(bytes))
        , view_ {bytes_.get(), width, height, static_cast<std::ptrdiff_t>(width) * 3}
    { }

    static std::size_t byteCount(int width, int height)
    {
        return static_cast<std::size_t>(width) * height * 3;
    }

    std::unique_ptr<std::uint8_t[]> bytes_;
    imaging::RowView view_;
};

} // namespace fx
