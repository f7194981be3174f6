#include "vfw/avifile.h"

#include "vfw/handles.h"
#include "vfw/save_tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vfw {
namespace {

// A file made beside the target and removed unless it was moved into place.
class TemporaryOutput
{
public:
    explicit TemporaryOutput(const std::string &target)
    {
        const std::filesystem::path path(target);
        name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            name.clear();
            return;
        }
        // mkstemp makes the file private; the output gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
    }
    ~TemporaryOutput()
    {
        if (!name.empty())
            std::remove(name.c_str());
    }
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    bool made() const { return !name.empty(); }
    const std::string &path() const { return name; }
    bool moveTo(const std::string &target)
    {
        if (std::rename(name.c_str(), target.c_str()) != 0)
            return false;
        name.clear();
        return true;
    }

private:
    std::string name;
};

// Audio interleaved with video in slices of this length, as players expect.
constexpr long double sliceMilliseconds = 1000;

HRESULT saveStreams(AviWriter &writer, AVISAVECALLBACK callback, int streamCount,
                    PAVISTREAM *streams, AVICOMPRESSOPTIONS **options)
{
    std::vector<std::unique_ptr<SaveTrack>> tracks;
    for (int i = 0; i < streamCount; ++i) {
        if (!streams[i])
            return AVIERR_BADHANDLE;
        std::unique_ptr<SaveTrack> track;
        if (const HRESULT result
            = makeSaveTrack(streams[i]->data, options ? options[i] : nullptr, writer, track))
            return result;
        tracks.push_back(std::move(track));
    }
    // Each slice: sound first, then the frames that start in it.
    const auto byTypeFirst = [&](FOURCC type, long double until) -> HRESULT {
        for (int i = 0; i < streamCount; ++i) {
            const bool audio = streams[i]->data->info.fccType == streamtypeAUDIO;
            if (audio == (type == streamtypeAUDIO))
                if (const HRESULT result = tracks[std::size_t(i)]->writeUntil(until))
                    return result;
        }
        return AVIERR_OK;
    };
    for (long double until = sliceMilliseconds;; until += sliceMilliseconds) {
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
        if (callback && callback(int(least * 100)))
            return AVIERR_USERABORT;
        if (allDone)
            break;
        // Skip slices in which no stream has anything to write.
        long double nextTime = until + sliceMilliseconds;
        for (const auto &track : tracks) {
            if (!track->done())
                nextTime = std::min(nextTime, track->nextTime());
        }
        until = std::max(until, std::floor(nextTime / sliceMilliseconds) * sliceMilliseconds);
    }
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
        return AVIERR_MEMORY;
    }
}

} // namespace vfw
