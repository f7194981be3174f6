/*
 * Gives direct access to a picture's pixels: a null picture yields an empty view, and a format
 * other than BGR888 throws.
 */
#include "imaging/row_view.h"

#include "imaging/error.h"

namespace imaging {

RowView rowView(QImage &picture)
{
    if (picture.isNull())
        return {};
    if (picture.format() != QImage::Format_BGR888)
        throw pictoreel::Error("Effects need a 24-bit picture");
    std::uint8_t *bits = picture.bits();
    return {bits, picture.width(), picture.height(), picture.bytesPerLine()};
}

} // namespace imaging
