#include "media/containers.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cctype>
#include <span>

namespace media {
namespace {

constexpr unsigned bit(Container container)
{
    return 1u << unsigned(container);
}
constexpr unsigned mp4Family = bit(Container::Mp4) | bit(Container::Mov) | bit(Container::Mkv);
constexpr unsigned webmFamily = bit(Container::Webm) | bit(Container::Mkv);

struct ContainerName
{
    Container container;
    std::string_view name;
    std::string_view extension;
};

constexpr ContainerName containerNames[] = {
    {Container::Avi, "avi", ".avi"},    {Container::Mp4, "mp4", ".mp4"},
    {Container::Mov, "mov", ".mov"},    {Container::Mkv, "mkv", ".mkv"},
    {Container::Webm, "webm", ".webm"},
};

// Each container's default comes first among its codecs.
constexpr VideoCodec videoCodecs[] = {
    {"h264", "H.264 (x264)", "libx264", AV_PIX_FMT_YUV420P, false, 20, 51, "preset", "medium",
     mp4Family},
    {"vp9", "VP9", "libvpx-vp9", AV_PIX_FMT_YUV420P, false, 31, 63, "cpu-used", "4", webmFamily},
    {"h265", "H.265 (x265)", "libx265", AV_PIX_FMT_YUV420P, false, 20, 51, "preset", "medium",
     mp4Family},
    {"av1", "AV1 (SVT-AV1)", "libsvtav1", AV_PIX_FMT_YUV420P, false, 35, 63, "preset", "8",
     mp4Family | webmFamily},
    {"vp8", "VP8", "libvpx", AV_PIX_FMT_YUV420P, false, 10, 63, "cpu-used", "4", webmFamily},
    {"mpeg4", "MPEG-4 Part 2", "mpeg4", AV_PIX_FMT_YUV420P, false, -1, 0, nullptr, nullptr,
     mp4Family},
    {"mjpeg", "Motion JPEG", "mjpeg", AV_PIX_FMT_YUVJ420P, false, -1, 0, nullptr, nullptr,
     bit(Container::Mov) | bit(Container::Mkv), true},
    {"ffv1", "FFV1 (lossless)", "ffv1", AV_PIX_FMT_BGR0, true, -1, 0, nullptr, nullptr,
     bit(Container::Mkv), true},
    {"utvideo", "Ut Video (lossless)", "utvideo", AV_PIX_FMT_GBRP, true, -1, 0, nullptr, nullptr,
     bit(Container::Mkv), true},
    {"huffyuv", "HuffYUV (lossless)", "huffyuv", AV_PIX_FMT_RGB24, true, -1, 0, nullptr, nullptr,
     bit(Container::Mkv), true},
};

constexpr AudioCodec audioCodecs[] = {
    {"aac", "aac", 192000, mp4Family},
    {"opus", "libopus", 128000, webmFamily | bit(Container::Mp4)},
    {"flac", "flac", 0, bit(Container::Mkv)},
    {"pcm", "pcm_s16le", 0, bit(Container::Mov) | bit(Container::Mkv)},
};

template <typename Codec>
std::vector<const Codec *> codecsFor(std::span<const Codec> table, Container container)
{
    std::vector<const Codec *> found;
    for (const Codec &codec : table)
        if ((codec.containers & bit(container)) && avcodec_find_encoder_by_name(codec.encoder))
            found.push_back(&codec);
    // WebM's default is VP9 and Opus, listed after the MP4 family's in the table.
    if (container == Container::Webm)
        std::stable_partition(found.begin(), found.end(), [](const Codec *codec) {
            return std::string_view(codec->id) == "vp9" || std::string_view(codec->id) == "opus";
        });
    return found;
}

template <typename Codec>
const Codec *findIn(std::span<const Codec> table, Container container, std::string_view id)
{
    for (const Codec *codec : codecsFor(table, container))
        if (codec->id == id)
            return codec;
    return nullptr;
}

template <typename Codec> bool knownIn(std::span<const Codec> table, std::string_view id)
{
    return std::any_of(table.begin(), table.end(),
                       [&](const Codec &codec) { return codec.id == id; });
}

} // namespace

std::string_view containerName(Container container)
{
    return containerNames[int(container)].name;
}

std::string_view containerExtension(Container container)
{
    return containerNames[int(container)].extension;
}

std::optional<Container> containerNamed(std::string_view name)
{
    for (const ContainerName &entry : containerNames)
        if (entry.name == name)
            return entry.container;
    return std::nullopt;
}

Container containerForFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return Container::Avi;
    std::string extension(fileName.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".m4v")
        return Container::Mp4;
    for (const ContainerName &entry : containerNames)
        if (entry.extension == extension)
            return entry.container;
    return Container::Avi;
}

std::vector<const VideoCodec *> videoCodecsFor(Container container)
{
    return codecsFor(std::span<const VideoCodec>(videoCodecs), container);
}

std::vector<const AudioCodec *> audioCodecsFor(Container container)
{
    return codecsFor(std::span<const AudioCodec>(audioCodecs), container);
}

const VideoCodec *findVideoCodec(Container container, std::string_view id)
{
    return findIn(std::span<const VideoCodec>(videoCodecs), container, id);
}

const AudioCodec *findAudioCodec(Container container, std::string_view id)
{
    return findIn(std::span<const AudioCodec>(audioCodecs), container, id);
}

bool isKnownVideoCodec(std::string_view id)
{
    return knownIn(std::span<const VideoCodec>(videoCodecs), id);
}

bool isKnownAudioCodec(std::string_view id)
{
    return knownIn(std::span<const AudioCodec>(audioCodecs), id);
}

} // namespace media
