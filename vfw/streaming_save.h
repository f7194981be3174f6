#pragma once

#include "vfw/avifile.h"
#include "vfw/dib.h"
#include "vfw/handle_ptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfw {

class AviWriter;
class FrameTrack;
class SaveTrack;
class Storage;
class TemporaryOutput;

// A video stream with its header and format and no frames yet: what the compression choice is
// shown before the first frame is drawn.
StreamPtr describedStream(const AVISTREAMINFO &info, const std::vector<std::uint8_t> &format);

// Writes an AVI file in one pass as its frames are handed in: the video stored or compressed
// as it comes, the sound stream (when given) copied unchanged and interleaved with it as
// AVISaveV lays the streams out. The file is made beside the target under a temporary name and
// moved into place by finish(); a save destroyed before that removes it and leaves the target
// as it was.
class StreamingSave
{
public:
    // `dibFormat` is the header block of every frame (header and colour table); options null or
    // without a compressor store the frames uncompressed.
    static HRESULT open(const std::string &target, const AVISTREAMINFO &videoInfo,
                        const std::vector<std::uint8_t> &dibFormat,
                        const AVICOMPRESSOPTIONS *options, PAVISTREAM sound,
                        std::unique_ptr<StreamingSave> &save);
    ~StreamingSave();
    StreamingSave(const StreamingSave &) = delete;
    StreamingSave &operator=(const StreamingSave &) = delete;

    // Appends one frame; `sameAsBefore` says it equals the frame appended last, which then costs
    // no conversion and, where the compressor's packets stand alone, no encode.
    HRESULT writeFrame(const PackedDib &frame, bool sameAsBefore);
    // Writes what is left of the sound, the indexes and headers, and moves the file into place.
    HRESULT finish();
    // Whether a write failed because the file system is full or the file may grow no larger.
    bool outOfSpace() const;
    const std::string &temporaryPath() const;

private:
    StreamingSave() = default;
    HRESULT writeSoundUntil(long double milliseconds);
    // Closes the slices that end at or before `frameStart`: the next slice that has anything
    // opens with its sound.
    HRESULT closeSlicesBefore(long double frameStart);

    std::string target;
    std::unique_ptr<TemporaryOutput> output;
    std::shared_ptr<Storage> storage;
    std::unique_ptr<AviWriter> writer;
    std::unique_ptr<FrameTrack> video;
    std::unique_ptr<SaveTrack> sound;
    long double sliceEnd = 0; // end of the slice of time being written
};

} // namespace vfw
