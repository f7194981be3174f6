#include "compose/composition.h"

#include "compose/avi_handles.h"
#include "compose/disk_space.h"
#include "compose/frame_pipeline.h"
#include "compose/output_file.h"
#include "compose/run_checks.h"
#include "compose/show_pipeline.h"
#include "compose/sound_track.h"
#include "compose/stream_timing.h"
#include "imaging/error.h"
#include "vfw/codecs.h"
#include "vfw/streaming_save.h"

namespace compose {
namespace {

vfw::AVISTREAMINFO videoStreamHeader(const CompositionRun &run)
{
    vfw::AVISTREAMINFO info;
    info.fccType = vfw::streamtypeVIDEO;
    info.fccHandler = 0;
    info.dwFlags = 0;
    info.dwScale = streamScale(run.FramesPerSecond);
    info.dwRate = 1000;
    info.dwSuggestedBufferSize = 0;
    info.rcFrame = {0, 0, run.FrameWidth, run.FrameHeight};
    return info;
}

// The compression choice, made before the first frame is drawn. Null when the user cancels:
// the frames are then stored without compression options. The choice starts from zeroed
// options on every run. The H.264 memory choice travels as the compressor's own settings.
const vfw::AVICOMPRESSOPTIONS *chooseCompression(const vfw::AVISTREAMINFO &info,
                                                 media::EncoderMemory &memory,
                                                 vfw::AVICOMPRESSOPTIONS &CompressOptions)
{
    const vfw::StreamPtr VideoStream = vfw::describedStream(info, {});
    CompressOptions = vfw::AVICOMPRESSOPTIONS {};
    vfw::AVICOMPRESSOPTIONS *CompressOptionsRef = &CompressOptions;
    vfw::PAVISTREAM streams[] = {VideoStream.get()};
    if (!vfw::AVISaveOptions(nullptr, vfw::ICMF_CHOOSE_KEYFRAME | vfw::ICMF_CHOOSE_DATARATE, 1,
                             streams, &CompressOptionsRef))
        return nullptr;
    if (memory != media::EncoderMemory::Normal) {
        CompressOptionsRef->lpParms = &memory;
        CompressOptionsRef->cbParms = sizeof memory;
    }
    return CompressOptionsRef;
}

bool storesFramesUncompressed(const vfw::AVICOMPRESSOPTIONS *options)
{
    return !options || options->fccHandler == 0 || options->fccHandler == vfw::comptypeDIB;
}

std::uint64_t soundBytes(vfw::PAVISTREAM sound)
{
    long bytes = 0;
    long samples = 0;
    if (!sound
        || vfw::AVIStreamRead(sound, vfw::AVIStreamStart(sound), vfw::AVIStreamLength(sound),
                              nullptr, 0, &bytes, &samples)
            != vfw::AVIERR_OK)
        return 0;
    return std::uint64_t(std::max(bytes, 0L));
}

// Row bytes padded to 4, times the rows.
std::uint64_t packedImageBytes(const CompositionRun &run)
{
    return (std::uint64_t(run.FrameWidth) * std::uint64_t(run.PixelBits) + 31) / 32 * 4
        * std::uint64_t(run.FrameHeight);
}

std::vector<std::uint8_t> headerBlockOf(const vfw::PackedDib &frame)
{
    return {frame.bytes.begin(), frame.bytes.begin() + std::ptrdiff_t(frame.pixelOffset)};
}

} // namespace

void ComposeAvi(const CompositionRun &run, ComposeHost &host)
{
    if (run.FrameList.empty())
        throw pictoreel::Error("No bitmaps on the Bitmaps list");
    checkRunSettings(run);
    // Transitions that do not fit are refused before anything is asked or written.
    const int frames = videoFrameCount(run);
    const vfw::AVISTREAMINFO header = videoStreamHeader(run);

    // Made on every run, in addition to the call at program start.
    vfw::AVIFileInit();
    struct ServicesEnd
    {
        ~ServicesEnd() { vfw::AVIFileExit(); }
    } servicesEnd;

    vfw::AVICOMPRESSOPTIONS CompressOptions;
    media::EncoderMemory encoderMemory = run.media.encoderMemory;
    const vfw::AVICOMPRESSOPTIONS *options
        = chooseCompression(header, encoderMemory, CompressOptions);
    // A sound file that cannot be opened stops the run before any frame is drawn.
    const StreamHandle EditAudioStream
        = run.WaveFileName.isEmpty() ? nullptr : OpenSoundTrack(run.WaveFileName);

    if (storesFramesUncompressed(options)
        && (run.PixelBits == 1 || run.PixelBits == 4 || run.PixelBits == 8 || run.PixelBits == 24))
        checkFreeSpace(run.OutputFileName,
                       uncompressedOutputBytes(frames, packedImageBytes(run),
                                               soundBytes(EditAudioStream.get())));

    host.setProgressMaximum(frames);
    host.setProgressPosition(0);
    const std::unique_ptr<FrameSupply> pipeline = makeFrameSupply(run);
    std::unique_ptr<OutputFile> output;
    PackedFrame frame;
    int written = 0;
    while (pipeline->next(frame)) {
        // Every frame shares the format of the first one.
        if (!output)
            output
                = std::make_unique<OutputFile>(run.OutputFileName, header, headerBlockOf(frame.dib),
                                               options, EditAudioStream.get());
        for (int repeat = 0; repeat < frame.count; ++repeat) {
            if (host.cancelRequested())
                throw RunCancelled();
            output->writeFrame(frame.dib, repeat > 0);
            host.setProgressPosition(++written);
        }
    }
    output->finish();
}

} // namespace compose
