/*
 * Saves several streams into one AVI file. Each stream becomes a SaveTrack, and a loop advances
 * the tracks slice by slice so that sound and video lie interleaved. AVISaveV sends the output to
 * a temporary path and moves it to the requested name only after saveStreams has succeeded.
 */
#include "vfw/avifile.h"

#include "vfw/handles.h"
#include "vfw/save_tracks.h"
#include "vfw/temporary_output.h"

#include <algorithm>
#include <cmath>

namespace vfw {
namespace {

HRESULT saveStreams(AviWriter &writer, AVISAVECALLBACK callback, int streamCount,
                    PAVISTREAM *streams, AVICOMPRESSOPTIONS **options)
{
    std::vector<std::unique_ptr<SaveTrack>> tracks;
    for (int i = 0; i < streamCount; ++i) {
        if (!streams[i])
            return AVIERR_BADHANDLE;
        std::unique_ptr<SaveTrack> track;
        // A null options array and a null entry in it mean the same: this stream is copied.
        if (const HRESULT result
            = makeSaveTrack(streams[i]->data, options ? options[i] : nullptr, writer, track))
            return result;
        tracks.push_back(std::move(track));
    }
    // Each slice: sound first, then the frames that start in it.
    const auto byTypeFirst = [&](FOURCC type, long double until) -> HRESULT {
        for (int i = 0; i < streamCount; ++i) {
            const bool audio = streams[i]->data->info.fccType == streamtypeAUDIO;
            // Whatever is not audio is written in the video pass, so a stream of another type is
            // not left out.
            if (audio == (type == streamtypeAUDIO))
                if (const HRESULT result = tracks[std::size_t(i)]->writeUntil(until))
                    return result;
        }
        return AVIERR_OK;
    };
    for (long double until = sliceMilliseconds;;) {
        if (const HRESULT result = byTypeFirst(streamtypeAUDIO, until))
            return result;
        if (const HRESULT result = byTypeFirst(streamtypeVIDEO, until))
            return result;
        double least = 1.0;
        bool allDone = true;
        for (const auto &track : tracks) {
            least = std::min(least, track->progress());
            allDone = allDone && track->done();
        }
        // The slowest track sets the percentage. The call comes before the test for the end, so a
        // completed loop reports 100, though encoders may still hold frames by then.
        if (callback && callback(int(least * 100)))
            return AVIERR_USERABORT;
        if (allDone)
            break;
        long double nextTime = until + sliceMilliseconds;
        for (const auto &track : tracks) {
            // The next time of a finished track stays put and would keep an empty slice from being
            // skipped.
            if (!track->done())
                nextTime = std::min(nextTime, track->nextTime());
        }
        until = followingSliceEnd(until, nextTime);
    }
    // Held-back frames have to reach the writer before it finishes the file.
    for (const auto &track : tracks) {
        if (const HRESULT result = track->finish())
            return result;
    }
    return writer.finish();
}

} // namespace

HRESULT AVISaveV(const char *fileName, const void *handler, AVISAVECALLBACK callback,
                 int streamCount, PAVISTREAM *streams, AVICOMPRESSOPTIONS **options)
{
    if (!fileName || handler || streamCount <= 0 || !streams)
        return AVIERR_BADPARAM;
    try {
        TemporaryOutput output(fileName);
        if (!output.made())
            return AVIERR_FILEOPEN;
        auto storage = Storage::open(output.path(), Storage::Mode::Create);
        if (!storage)
            return AVIERR_FILEOPEN;
        AviWriter writer(storage);
        if (const HRESULT result = saveStreams(writer, callback, streamCount, streams, options))
            return result;
        storage.reset();
        return output.moveTo(fileName) ? AVIERR_OK : AVIERR_FILEWRITE;
    } catch (const std::bad_alloc &) {
        // Running out of memory anywhere in the save reaches the caller as a result code, not as
        // an exception.
        return AVIERR_MEMORY;
    }
}

} // namespace vfw
