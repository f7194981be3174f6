/*
 * Knows the containers and which codecs may go into them. Two constant tables describe the codecs,
 * with a bit mask of containers for each; codecsFor filters a table by that mask and by the
 * encoders libavcodec offers, and puts the default first. The find functions search that filtered
 * list, while the isKnown functions look at the whole table. A separate name table serves names,
 * extensions and the choice of container from a file name.
 */
#include "media/containers.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cctype>
#include <span>

namespace media {
namespace {

// One bit per container, so a set of them fits in an unsigned; Mkv belongs to both families below.
constexpr unsigned bit(Container container)
{
    return 1u << unsigned(container);
}
constexpr unsigned mp4Family = bit(Container::Mp4) | bit(Container::Mov) | bit(Container::Mkv);
constexpr unsigned webmFamily = bit(Container::Webm) | bit(Container::Mkv);

// The extension is stored in lower case with its dot, the form containerForFileName compares
// against.
struct ContainerName
{
    Container container;
    std::string_view name;
    std::string_view extension;
};

// Indexed by the enum's value in containerName and containerExtension, so the rows must stand in
// the order of Container.
constexpr ContainerName containerNames[] = {
    {Container::Avi, "avi", ".avi"},    {Container::Mp4, "mp4", ".mp4"},
    {Container::Mov, "mov", ".mov"},    {Container::Mkv, "mkv", ".mkv"},
    {Container::Webm, "webm", ".webm"},
};

// Each container's default comes first among its codecs, or says so in defaultIn.
constexpr VideoCodec videoCodecs[] = {
    {.id = "h264",
     .name = "H.264 (x264)",
     .encoder = "libx264",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = 20,
     .maxCrf = 51,
     .presetOption = "preset",
     .defaultPreset = "medium",
     .containers = mp4Family,
     .namedPresets = true},
    {.id = "vp9",
     .name = "VP9",
     .encoder = "libvpx-vp9",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = 31,
     .maxCrf = 63,
     .presetOption = "cpu-used",
     .defaultPreset = "4",
     .containers = webmFamily,
     .defaultIn = bit(Container::Webm),
     .fastestSpeed = 8,
     .crfWithoutBitRate = true,
     .rowThreadsOption = "row-mt"},
    {.id = "h265",
     .name = "H.265 (x265)",
     .encoder = "libx265",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = 20,
     .maxCrf = 51,
     .presetOption = "preset",
     .defaultPreset = "medium",
     .containers = mp4Family,
     .namedPresets = true,
     .quietOption = "x265-params",
     .quietValue = "log-level=error"},
    {.id = "av1",
     .name = "AV1 (SVT-AV1)",
     .encoder = "libsvtav1",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = 35,
     .maxCrf = 63,
     .presetOption = "preset",
     .defaultPreset = "8",
     .containers = mp4Family | webmFamily,
     .fastestSpeed = 13,
     .quietVariable = "SVT_LOG"},
    {.id = "vp8",
     .name = "VP8",
     .encoder = "libvpx",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = 10,
     .maxCrf = 63,
     .presetOption = "cpu-used",
     .defaultPreset = "4",
     .containers = webmFamily,
     .fastestSpeed = 8,
     .crfWithoutBitRate = true,
     .rowThreadsOption = "row-mt"},
    {.id = "mpeg4",
     .name = "MPEG-4 Part 2",
     .encoder = "mpeg4",
     .pixelFormat = AV_PIX_FMT_YUV420P,
     .lossless = false,
     .defaultCrf = -1,
     .maxCrf = 0,
     .containers = mp4Family},
    {.id = "mjpeg",
     .name = "Motion JPEG",
     .encoder = "mjpeg",
     .pixelFormat = AV_PIX_FMT_YUVJ420P,
     .lossless = false,
     .defaultCrf = -1,
     .maxCrf = 0,
     .containers = bit(Container::Mov) | bit(Container::Mkv),
     .keyFramesOnly = true},
    {.id = "ffv1",
     .name = "FFV1 (lossless)",
     .encoder = "ffv1",
     .pixelFormat = AV_PIX_FMT_BGR0,
     .lossless = true,
     .defaultCrf = -1,
     .maxCrf = 0,
     .containers = bit(Container::Mkv),
     .keyFramesOnly = true},
    {.id = "utvideo",
     .name = "Ut Video (lossless)",
     .encoder = "utvideo",
     .pixelFormat = AV_PIX_FMT_GBRP,
     .lossless = true,
     .defaultCrf = -1,
     .maxCrf = 0,
     .containers = bit(Container::Mkv),
     .keyFramesOnly = true},
    {.id = "huffyuv",
     .name = "HuffYUV (lossless)",
     .encoder = "huffyuv",
     .pixelFormat = AV_PIX_FMT_RGB24,
     .lossless = true,
     .defaultCrf = -1,
     .maxCrf = 0,
     .containers = bit(Container::Mkv),
     .keyFramesOnly = true},
};

// Order matters: without a defaultIn mark the first codec that fits leads, which makes aac the
// default for Mp4, Mov and Mkv where its encoder is present. No row here or in the video table
// names Avi, so both lists are empty for it.
constexpr AudioCodec audioCodecs[] = {
    {.id = "aac",
     .encoder = "aac",
     .defaultBitRate = 192000,
     .containers = mp4Family,
     .maxChannels = 2,
     .maxRate = 48000},
    {.id = "opus",
     .encoder = "libopus",
     .defaultBitRate = 128000,
     .containers = webmFamily | bit(Container::Mp4),
     .defaultIn = bit(Container::Webm),
     .maxChannels = 2,
     .onlyRate = 48000},
    {.id = "flac", .encoder = "flac", .defaultBitRate = 0, .containers = bit(Container::Mkv)},
    {.id = "pcm",
     .encoder = "pcm_s16le",
     .defaultBitRate = 0,
     .containers = bit(Container::Mov) | bit(Container::Mkv)},
};

// Serves both tables, since the two codec types share the containers, encoder and defaultIn
// fields. The result depends on the libavcodec in use: where libx264 is lacking, Mp4 video starts
// with h265 if that encoder exists.
template <typename Codec>
std::vector<const Codec *> codecsFor(std::span<const Codec> table, Container container)
{
    // Pointers into the constant tables, so they stay valid for the whole run and need no freeing.
    std::vector<const Codec *> found;
    for (const Codec &codec : table)
        if ((codec.containers & bit(container)) && avcodec_find_encoder_by_name(codec.encoder))
            found.push_back(&codec);
    // A default listed after codecs that fit the container too goes first.
    std::stable_partition(found.begin(), found.end(),
                          [&](const Codec *codec) { return codec->defaultIn & bit(container); });
    return found;
}

// Null for an unknown id, for a codec the container does not take and for an encoder libavcodec
// lacks. Ids compare exactly, including case.
template <typename Codec>
const Codec *findIn(std::span<const Codec> table, Container container, std::string_view id)
{
    for (const Codec *codec : codecsFor(table, container))
        if (codec->id == id)
            return codec;
    return nullptr;
}

// Ignores container and encoder, so a caller can tell a misspelt id from an unavailable one: vp8
// is known, yet findVideoCodec gives null for it in Mp4.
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
    // Exact match on the bare name: mkv is found, MKV and .mkv are not.
    for (const ContainerName &entry : containerNames)
        if (entry.name == name)
            return entry.container;
    return std::nullopt;
}

Container containerForFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // A dot followed by a slash belongs to a directory, as in clips.v2/movie, so such a name
    // counts as having no extension.
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return Container::Avi;
    // A copy, because the characters behind the view cannot be changed: film.MKV gives .mkv.
    std::string extension(fileName.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Handled apart because the table holds one extension per container.
    if (extension == ".m4v")
        return Container::Mp4;
    for (const ContainerName &entry : containerNames)
        if (entry.extension == extension)
            return entry.container;
    // Reached by unlisted extensions such as .txt and by a name ending in a bare dot.
    return Container::Avi;
}

std::vector<const VideoCodec *> videoCodecsFor(Container container)
{
    // The span is spelt out because the template cannot deduce Codec from an array.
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
