/*
 * Drives a one-pass AVI save in which sound and video share one writer and sliceEnd marks how far
 * the sound has been laid out. open builds the temporary file, the storage, the writer and the
 * tracks, then writes the first slice of sound. Frames go to the video track, which was given a
 * callback into closeSlicesBefore so that due sound is written ahead of a packet. finish must come
 * last: it ends both tracks and the writer, then moves the file to the target.
 */
#include "vfw/streaming_save.h"

#include "vfw/failure_detail.h"
#include "vfw/handles.h"
#include "vfw/save_tracks.h"
#include "vfw/temporary_output.h"

#include <limits>

namespace vfw {

StreamPtr describedStream(const AVISTREAMINFO &info, const std::vector<std::uint8_t> &format)
{
    auto data = std::make_shared<StreamData>();
    data->info = info;
    data->format = format;
    auto stream = std::make_unique<AviStream>();
    stream->data = std::move(data);
    return StreamPtr(stream.release());
}

HRESULT StreamingSave::open(const std::string &target, const AVISTREAMINFO &videoInfo,
                            const std::vector<std::uint8_t> &dibFormat,
                            const AVICOMPRESSOPTIONS *options, PAVISTREAM sound,
                            std::unique_ptr<StreamingSave> &save)
{
    takeFailureDetail(); // words left by an earlier failure are not this one's
    try {
        // The caller's save is set only on full success. An early return destroys this object, and
        // the temporary file goes with it.
        std::unique_ptr<StreamingSave> made(new StreamingSave);
        made->target = target;
        made->output = std::make_unique<TemporaryOutput>(target);
        if (!made->output->made())
            return AVIERR_FILEOPEN;
        made->storage = Storage::open(made->output->path(), Storage::Mode::Create);
        if (!made->storage)
            return AVIERR_FILEOPEN;
        made->writer = std::make_unique<AviWriter>(made->storage);
        // The callback keeps a plain pointer: the object stays at the same heap address when its
        // unique_ptr is moved into save, and it owns the track that holds the callback.
        StreamingSave *self = made.get();
        const auto beforePacket
            = [self](long double start) { return self->closeSlicesBefore(start); };
        if (const HRESULT result = FrameTrack::make(videoInfo, dibFormat, options, *made->writer,
                                                    beforePacket, made->video))
            return result;
        if (sound) {
            if (const HRESULT result
                = makeSaveTrack(sound->data, nullptr, *made->writer, made->sound))
                return result;
        }
        // The first slice starts with its sound.
        made->sliceEnd = sliceMilliseconds;
        if (const HRESULT result = made->writeSoundUntil(made->sliceEnd))
            return result;
        save = std::move(made);
        return AVIERR_OK;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

// Defined here because the header only declares the types its unique_ptr members hold. Members die
// in reverse order, so the tracks, writer and storage go before the temporary output.
StreamingSave::~StreamingSave() = default;

HRESULT StreamingSave::writeSoundUntil(long double milliseconds)
{
    return sound ? sound->writeUntil(milliseconds) : AVIERR_OK;
}

HRESULT StreamingSave::closeSlicesBefore(long double frameStart)
{
    // A frame starting exactly at sliceEnd belongs to the next slice, so the current one is closed
    // first.
    while (frameStart >= sliceEnd) {
        // Without sound left, infinity makes the minimum below fall on the frame. Otherwise the
        // earlier of the two picks the next slice, so sound due before the frame is not skipped.
        const long double soundNext = sound && !sound->done()
            ? sound->nextTime()
            : std::numeric_limits<long double>::infinity();
        sliceEnd = followingSliceEnd(sliceEnd, std::min(frameStart, soundNext));
        if (const HRESULT result = writeSoundUntil(sliceEnd))
            return result;
    }
    return AVIERR_OK;
}

HRESULT StreamingSave::writeFrame(const PackedDib &frame, bool sameAsBefore)
{
    try {
        return video->write(frame, sameAsBefore);
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

HRESULT StreamingSave::finish()
{
    try {
        if (const HRESULT result = video->finish())
            return result;
        // The slices after the last frame hold the rest of the sound.
        while (sound && !sound->done()) {
            sliceEnd = followingSliceEnd(sliceEnd, sound->nextTime());
            if (const HRESULT result = writeSoundUntil(sliceEnd))
                return result;
        }
        if (sound) {
            if (const HRESULT result = sound->finish())
                return result;
        }
        if (const HRESULT result = writer->finish())
            return result;
        // The writer was given the storage too, so both are dropped before the file is moved.
        // Neither exists afterwards, so no further frame can follow.
        writer.reset();
        storage.reset();
        return output->moveTo(target) ? AVIERR_OK : AVIERR_FILEWRITE;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

bool StreamingSave::outOfSpace() const
{
    // Must be asked while the storage exists: once finish() has let go of it, the answer is false.
    return storage && storage->outOfSpace();
}

const std::string &StreamingSave::temporaryPath() const
{
    return output->path();
}

} // namespace vfw
