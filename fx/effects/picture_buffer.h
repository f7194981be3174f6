#pragma once

#include "imaging/row_view.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

// A 24-bit picture that a routine owns for the length of one call: a private copy to read
// unchanged pixels from while the original is written, or a small scratch picture.
class PictureBuffer
{
public:
    PictureBuffer(int width, int height)
        : bytes_(static_cast<std::size_t>(width) * height * 3)
        , view_ {bytes_.data(), width, height, static_cast<std::ptrdiff_t>(width) * 3}
    { }

    explicit PictureBuffer(const imaging::RowView &original)
        : PictureBuffer(original.width, original.height)
    {
        for (int y = 0; y < original.height; ++y)
            std::memcpy(view_.row(y), original.row(y), view_.stride);
    }

    PictureBuffer(const PictureBuffer &) = delete;
    PictureBuffer &operator=(const PictureBuffer &) = delete;

    const imaging::RowView &view() const { return view_; }

private:
    std::vector<std::uint8_t> bytes_;
    imaging::RowView view_;
};

// Copies every row of one picture into another of the same size.
inline void copyPicture(const imaging::RowView &from, const imaging::RowView &to)
{
    for (int y = 0; y < from.height; ++y)
        std::memcpy(to.row(y), from.row(y), static_cast<std::size_t>(from.width) * 3);
}

inline void copyPixel(const std::uint8_t *from, std::uint8_t *to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace fx
