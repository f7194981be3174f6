#pragma once

#include "media/containers.h"
#include "media/ffmpeg_ptr.h"
#include "media/sound_source.h"
#include "media/x264_memory.h"
#include "media/yuv420_conversion.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct VideoSettings
{
    const VideoCodec *codec = nullptr;
    int width = 0;
    int height = 0;
    int framesPerSecond = 24;
    std::optional<int> crf; // the codec's default when not set
    std::string preset; // the codec's default when empty
    int keyFrameEvery = 0; // 0: the encoder's own spacing
    int quality = 75; // 0-100, for the codecs without CRF
    EncoderMemory memory = EncoderMemory::Normal; // of x264
};

struct AudioSettings
{
    const AudioCodec *codec = nullptr;
    SoundLayout layout;
    int bitRate = 0; // 0: the codec's default
};

// Gives up to `frames` interleaved float sample frames; 0 at the end of the sound.
using SoundSupply = std::function<int(float *out, int frames)>;

// Writes an MP4, MOV, Matroska or WebM file through libavformat: frames encoded at a constant
// rate with exact time stamps, tagged with their colours, and the sound, encoded and
// interleaved as the frames are written. Failures throw pictoreel::Error with the cause.
class VideoMuxer
{
public:
    VideoMuxer(const std::string &path, Container container, const VideoSettings &video,
               const std::optional<AudioSettings> &audio, SoundSupply sound);
    ~VideoMuxer();
    VideoMuxer(const VideoMuxer &) = delete;
    VideoMuxer &operator=(const VideoMuxer &) = delete;

    // Rows of blue-green-red pixels, 3 or 4 bytes each, `stride` bytes apart from the top row.
    void writeFrame(const std::uint8_t *topRow, std::ptrdiff_t stride, int bytesPerPixel);
    // JPEG's own 4:2:0 planes of a frame, when takesJpegPlanes().
    void writeJpegFrame(const JpegYcc420 &planes);
    // The encoder takes 4:2:0, so a JPEG's planes reach it without passing through colours.
    bool takesJpegPlanes() const { return ownConverter; }
    // The frame written last, once more.
    void repeatFrame();
    // The rest of the sound, the encoders' last packets and the index; the file is complete.
    void finish();
    // A write failed because the disk is full or the file may grow no larger.
    bool outOfSpace() const { return noSpace; }

private:
    struct Encoder
    {
        CodecContextPtr context;
        // No member initialiser: clang cannot default-construct a nested class that has one
        // while the enclosing class is incomplete; `{}` and emplace() value-initialise it.
        AVStream *stream;
        FramePtr frame;
    };

    void openVideo(const VideoSettings &video);
    void openAudio(const AudioSettings &audio);
    // The 4:2:0 frame of the encoder, with the range and matrix its tags give.
    Yuv420Planes writablePlanes();
    YuvRange ownRange() const;
    YuvMatrix ownMatrix() const;
    void sendVideo();
    void writeSoundUntil(std::int64_t videoFrames);
    bool sendSoundFrame();
    void drain(Encoder &encoder);
    void writeVideoPacket(const AVPacket &source, std::int64_t pts);
    void check(int result, const char *doing);

    OutputFormatPtr format;
    Encoder video {};
    std::optional<Encoder> audio;
    SoundSupply sound;
    PacketPtr packet;
    SwsPtr converter;
    bool ownConverter = false; // 4:2:0 through media::bgrToYuv420
    int framesPerSecond = 24;
    int quantiser = 0; // lambda for the fixed-quantiser codecs, 0 when CRF is used
    // Intra-only codecs repeat a frame by writing its packet again.
    struct Awaited
    {
        std::int64_t pts;
        int repeats;
    };
    bool intraOnly = false;
    std::deque<Awaited> awaiting; // frames sent whose packet has not come out yet
    PacketPtr lastPacket; // of the frame sent last, in the encoder's time base
    std::int64_t lastSentPts = -1;
    std::int64_t videoFrames = 0;
    std::int64_t soundFrames = 0;
    bool soundEnded = false;
    std::vector<float> soundBuffer;
    bool noSpace = false;
};

} // namespace media
