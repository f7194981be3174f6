/*
 * Turns a path into a shared VideoIndex: libavformat opens the file, the best video stream is
 * chosen and checked, its properties are copied, and then its frame times and key frames are
 * gathered. The times come from the container's index when that is asked for and agrees, else from
 * a scan, and both routes end in the same sorting. The methods of VideoIndex rely on the result:
 * framePts is sorted, free of duplicates and not empty.
 */
#include "media/video_index.h"

#include "imaging/error.h"
#include "media/ffmpeg_ptr.h"
#include "media/local_file.h"
#include "media/stream_frames.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace media {
namespace {

[[noreturn]] void fail(const std::string &path, const std::string &why)
{
    throw pictoreel::Error("cannot open " + path + " as a video: " + why);
}

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Clockwise degrees from the display matrix; a turn that is not a multiple of 90 throws.
int rotationOf(const AVStream &stream, const std::string &path)
{
    const std::uint8_t *matrix
        = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // The angle is counter-clockwise and NaN for a matrix that cannot be inverted, which counts as
    // no turn. A value of 90 is negated to -90 and lifted to 270 clockwise.
    const double counterClockwise
        = av_display_rotation_get(reinterpret_cast<const std::int32_t *>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    double clockwise = std::fmod(-counterClockwise, 360.0);
    if (clockwise < 0)
        clockwise += 360;
    // Up to one degree of error is accepted. The remainder by 4 matters just below a full turn:
    // 359.6 rounds to quarter 4, which must give 0 and not 360.
    const double quarter = std::nearbyint(clockwise / 90);
    if (std::abs(clockwise - quarter * 90) > 1)
        fail(path,
             "its display matrix turns the picture by " + std::to_string(std::lrint(clockwise))
                 + " degrees, which is not a multiple of 90");
    return int(quarter) % 4 * 90;
}

// The libavutil name functions return null for values they do not know, and a std::string must not
// be made from null.
std::string nameOr(const char *name)
{
    return name ? name : "unknown";
}

} // namespace

// The frame must lie from 0 to frameCount() - 1, as nothing checks it here. With a time base of
// 1/1000 and times 500, 540, frame 1 starts at 0.04 s.
double VideoIndex::frameStart(std::int64_t frame) const
{
    return double(framePts[std::size_t(frame)] - framePts.front()) * av_q2d(timeBase);
}

double VideoIndex::meanRate() const
{
    return duration > 0 ? double(frameCount()) / duration : 0;
}

std::shared_ptr<const VideoIndex> indexVideo(const std::string &path, ContainerIndex trust)
{
    quietFfmpegLogging();
    AVFormatContext *opened = nullptr;
    const int result = openLocalInput(&opened, path);
    if (result < 0)
        fail(path, errorText(result));
    // Owns the context from here on, so that the throws below also close the file.
    const InputFormatPtr input(opened);
    if (const int result = avformat_find_stream_info(input.get(), nullptr); result < 0)
        fail(path, errorText(result));
    const int videoStream
        = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream < 0)
        fail(path, "it holds no video stream");
    AVStream &stream = *input->streams[videoStream];
    const AVCodecParameters &parameters = *stream.codecpar;
    if (!avcodec_find_decoder(parameters.codec_id))
        fail(path,
             "no decoder for its video (" + nameOr(avcodec_get_name(parameters.codec_id)) + ")");
    if (parameters.width <= 0 || parameters.height <= 0)
        fail(path, "its video has no frame size");

    auto index = std::make_shared<VideoIndex>();
    index->path = path;
    index->container = input->iformat->name;
    index->codec = nameOr(avcodec_get_name(parameters.codec_id));
    index->streamIndex = videoStream;
    index->codedWidth = parameters.width;
    index->codedHeight = parameters.height;
    index->rotation = rotationOf(stream, path);
    index->timeBase = stream.time_base;
    index->colourSpace = nameOr(av_color_space_name(parameters.color_space));
    index->colourPrimaries = nameOr(av_color_primaries_name(parameters.color_primaries));
    index->colourTransfer = nameOr(av_color_transfer_name(parameters.color_trc));
    index->colourRange = nameOr(av_color_range_name(parameters.color_range));
    // Naming the video stream makes libavformat prefer sound of the same programme. Without sound,
    // soundStream stays -1.
    const int sound
        = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
    if (sound >= 0) {
        index->soundStream = sound;
        index->soundCodec = nameOr(avcodec_get_name(input->streams[sound]->codecpar->codec_id));
    }

    std::optional<StreamFrames> found = trust == ContainerIndex::Trusted
        ? indexedStreamFrames(*input, videoStream, path)
        : std::nullopt;
    index->fromContainerIndex = found.has_value();
    if (!found)
        found = scanStreamFrames(*input, videoStream);
    index->framePts = std::move(found->shownPts);
    index->keys = std::move(found->keys);
    const std::int64_t lastDuration = found->lastDuration;
    // Packets come in decoding order, so reordered frames may arrive as 0, 3, 1, 2. Sorting gives
    // the order shown and also puts equal times side by side, as std::unique needs.
    std::sort(index->framePts.begin(), index->framePts.end());
    index->framePts.erase(std::unique(index->framePts.begin(), index->framePts.end()),
                          index->framePts.end());
    if (index->framePts.empty())
        fail(path, "its video stream holds no frames");
    // With no packet marked as a key frame, the first frame stands in as the one place to start,
    // its byte position unknown.
    if (index->keys.empty())
        index->keys.push_back({index->framePts.front(), index->framePts.front(), -1});
    std::sort(index->keys.begin(), index->keys.end(),
              [](const VideoIndex::Key &a, const VideoIndex::Key &b) { return a.pts < b.pts; });

    const std::size_t frames = index->framePts.size();
    const double span = double(index->framePts.back() - index->framePts.front());
    // The last frame lasts as long as its packet says, or as the mean of the others.
    const double last = lastDuration > 0 ? double(lastDuration)
        : frames > 1                     ? span / double(frames - 1)
        : stream.avg_frame_rate.num > 0
        ? 1 / av_q2d(stream.avg_frame_rate) / av_q2d(stream.time_base)
        : 1 / 25.0 / av_q2d(stream.time_base);
    // The span ends where the last frame starts, so that frame's length is added. Times 0, 40, 80
    // at 1/1000 with no packet duration give 80 + 80 / 2 = 120 ticks, or 0.12 s.
    index->duration = (span + last) * av_q2d(stream.time_base);
    return index;
}

} // namespace media
