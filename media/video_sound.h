#pragma once

#include "media/ffmpeg_ptr.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace media {

// A video's first sound stream, decoded whatever its codec to interleaved 16-bit samples at
// its own rate, mono or stereo, read from any sample. Sample 0 lies at the time given (the
// video's first frame), so that the sound plays where the video says; where the stream has
// no sound (before it starts, after it ends) the samples are silent.
class VideoSound
{
public:
    // Throws pictoreel::Error naming the file when the stream cannot be decoded.
    VideoSound(const std::string &path, int streamIndex, double startSeconds);

    int sampleRate() const { return rate; }
    int channels() const { return channelCount; }
    // Sample frames from the start time to the end of the sound.
    std::int64_t length() const { return frames; }
    // Fills `count` sample frames from `start`; what cannot be decoded is silent.
    void read(std::int64_t start, std::int64_t count, std::int16_t *out);

private:
    void seek(std::int64_t start);
    // Decodes the next frame into `buffered`; false at the end of the stream.
    bool decodeMore();
    void append(const AVFrame &decoded);

    std::string path;
    int stream = -1;
    double startSeconds = 0;
    InputFormatPtr input;
    CodecContextPtr decoder;
    SwrPtr converter;
    PacketPtr packet;
    FramePtr decoded;
    int rate = 0;
    int channelCount = 0;
    std::int64_t frames = 0;

    std::mutex lock; // the player and a save may read at once
    std::vector<std::int16_t> buffered; // decoded samples from bufferStart on
    std::int64_t bufferStart = 0;
    std::int64_t readFrom = 0; // the last read's start: samples before it are gone
    bool positioned = false; // the input was put before the samples asked for
    bool placed = false; // bufferStart is known: a frame came out since the last seek
    bool ended = false;
};

} // namespace media
