/*
 * Scales one 24-bit BGR picture into the size of another with FFmpeg's libswscale, building a new
 * context for each call.
 */
#include "vfw/area_scaler.h"

#include "vfw/ffmpeg_ptr.h"

namespace vfw {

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
    // BGR24 is a packed format with a single plane, so one pointer and one stride describe each
    // side.
    const std::uint8_t *const source[] = {from.bits};
    const int sourceStride[] = {int(from.stride)};
    std::uint8_t *const target[] = {to.bits};
    const int targetStride[] = {int(to.stride)};
    // sws_scale returns the height of the output it wrote, so anything but the full target height
    // counts as failure.
    return sws_scale(context.get(), source, sourceStride, 0, from.height, target, targetStride)
        == to.height;
}

} // namespace vfw
