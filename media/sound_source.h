#pragma once

#include "media/ffmpeg_ptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct SoundLayout
{
    int sampleRate = 0;
    int channels = 0;
};

// The first sound stream of a file as stored, before any resampling. Throws pictoreel::Error
// naming the file when libavformat cannot read it or it holds no sound.
SoundLayout storedSoundLayout(const std::string &path);
// Whether libavformat reads the file and finds sound in it.
bool holdsSound(const std::string &path);

// Sound files decoded one after another to interleaved float samples at one rate and channel
// count (libswresample converts, downmixes and resamples each file as needed). Every file is
// decoded once when the source is made, so that a file of which nothing decodes is refused
// before any work and the length of the list is known to the sample.
class SoundSource
{
public:
    // Throws pictoreel::Error naming the file that cannot be read, holds no sound or gives no
    // sound at all.
    SoundSource(std::vector<std::string> paths, SoundLayout layout);
    ~SoundSource();
    SoundSource(const SoundSource &) = delete;
    SoundSource &operator=(const SoundSource &) = delete;

    const SoundLayout &layout() const { return outLayout; }
    // Sample frames of the whole list at the output rate.
    std::int64_t length() const { return totalFrames; }
    // What was passed over or changed on the way, one line each: cover art, a downmix, a
    // resampling, a file that ends early because it is damaged.
    const std::vector<std::string> &notes() const { return remarks; }

    // Fills `out` with up to `frames` sample frames; fewer only at the end of the list.
    int read(float *out, int frames);
    // Back to the start of the first file.
    void rewind();

private:
    class Decoder;

    std::vector<std::string> paths;
    SoundLayout outLayout;
    std::int64_t totalFrames = 0;
    std::vector<std::string> remarks;
    std::size_t current = 0;
    std::unique_ptr<Decoder> decoder;
};

} // namespace media
