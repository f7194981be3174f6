#pragma once

// The containers written through libavformat, and the codecs each of them holds.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class Container { Avi, Mp4, Mov, Mkv, Webm };

// "avi", "mp4", "mov", "mkv", "webm".
std::string_view containerName(Container container);
std::optional<Container> containerNamed(std::string_view name);
// From the extension, any case: .mp4 and .m4v, .mov, .mkv, .webm; every other name is AVI.
Container containerForFileName(std::string_view fileName);
// The extension the save dialog appends: ".mp4", ".mkv", ...
std::string_view containerExtension(Container container);

struct VideoCodec
{
    const char *id; // as on the command line: "h264", "vp9", ...
    const char *name; // as shown to the user
    const char *encoder; // libavcodec encoder name
    AVPixelFormat pixelFormat; // what the frames are converted to
    bool lossless;
    // Constant rate factor: the default and the largest value (0 is the smallest); no CRF
    // when the default is negative, and the quality sets a fixed quantiser instead.
    int defaultCrf;
    int maxCrf;
    const char *presetOption = nullptr; // the encoder's speed option, or null
    const char *defaultPreset = nullptr; // null: the encoder's own default
    unsigned containers; // bit (1 << Container) for each container that holds it
    // Every frame a key frame unless key-frame spacing is asked for: a repeated frame then
    // takes the packet of the one before.
    bool keyFramesOnly = false;
    // The containers whose default it is although a row before it fits them too.
    unsigned defaultIn = 0;
    // The speed option's values, fastest first: x264's named presets, or the numbers from
    // fastestSpeed down to 0.
    bool namedPresets = false;
    int fastestSpeed = 0;
    // A CRF is constant quality only with no bit rate set (libvpx).
    bool crfWithoutBitRate = false;
    const char *rowThreadsOption = nullptr; // turned on where the encoder has it
    // The encoder's banner would fill the terminal: this environment variable set to 1, or
    // this private option with this value, quiets it; the user's own variable wins.
    const char *quietVariable = nullptr;
    const char *quietOption = nullptr;
    const char *quietValue = nullptr;
};

struct AudioCodec
{
    const char *id; // "aac", "opus", "flac", "pcm"
    const char *encoder;
    int defaultBitRate; // bits per second; 0 for lossless
    unsigned containers;
    unsigned defaultIn = 0; // as VideoCodec::defaultIn
    // The sound it takes: at most this many channels, at this rate only or at most this rate
    // (0: any). PCM holds any rate, and 16-bit samples keep up to 8 channels.
    int maxChannels = 8;
    int onlyRate = 0;
    int maxRate = 0;
};

// The codecs of this container whose encoders the linked libraries have, the default first.
std::vector<const VideoCodec *> videoCodecsFor(Container container);
std::vector<const AudioCodec *> audioCodecsFor(Container container);
// Null when the container cannot hold it or its encoder is missing.
const VideoCodec *findVideoCodec(Container container, std::string_view id);
const AudioCodec *findAudioCodec(Container container, std::string_view id);
// Every id of the table, whatever the container: tells an unknown codec from a misplaced one.
bool isKnownVideoCodec(std::string_view id);
bool isKnownAudioCodec(std::string_view id);

} // namespace media
