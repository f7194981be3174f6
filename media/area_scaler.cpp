#include "media/area_scaler.h"

#include "media/ffmpeg_ptr.h"

#include <algorithm>
#include <vector>

namespace media {
namespace {

// More than the widest read past the end of a row.
constexpr std::size_t readerSlack = 256;

} // namespace

bool scaleBgr(const BgrRows &from, const BgrRows &to, ScaleFilter filter)
{
    // Exact rounding and full chroma: the picture is scaled, not converted.
    const int flags = (filter == ScaleFilter::Area ? SWS_AREA : SWS_BILINEAR) | SWS_ACCURATE_RND
        | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
    const SwsPtr context(sws_getContext(from.width, from.height, AV_PIX_FMT_BGR24, to.width,
                                        to.height, AV_PIX_FMT_BGR24, flags, nullptr, nullptr,
                                        nullptr));
    if (!context)
        return false;
    const int sourceStride[] = {int(from.stride)};
    std::uint8_t *const target[] = {to.bits};
    const int targetStride[] = {int(to.stride)};
    // libswscale's vector readers go some bytes past a row's end, which for the last row is past
    // the picture: that row is read from a copy with room behind it.
    const std::size_t rowBytes = std::size_t(from.width) * 3;
    std::vector<std::uint8_t> lastRow(rowBytes + readerSlack, 0);
    const std::uint8_t *last = from.bits + std::ptrdiff_t(from.height - 1) * from.stride;
    std::copy(last, last + rowBytes, lastRow.begin());
    const std::uint8_t *const upper[] = {from.bits};
    const std::uint8_t *const lower[] = {lastRow.data()};
    int rows = 0;
    if (from.height > 1)
        rows += sws_scale(context.get(), upper, sourceStride, 0, from.height - 1, target,
                          targetStride);
    rows += sws_scale(context.get(), lower, sourceStride, from.height - 1, 1, target, targetStride);
    return rows == to.height;
}

} // namespace media
