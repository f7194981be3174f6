/*
 * Writes a run to a container beyond AVI through a video muxer. The settings, the codec and the
 * sound are settled first, so that a refusal comes before any output is made. Frames then go one
 * by one from the supply to the muxer, which fetches sound through a callback and writes to a
 * temporary path. Only a finished file is moved to the output name.
 */
#include "compose/composition.h"

#include "compose/frame_pipeline.h"
#include "compose/run_checks.h"
#include "compose/show_pipeline.h"
#include "compose/sound_plan.h"
#include "imaging/error.h"
#include "media/video_muxer.h"
#include "vfw/temporary_output.h"

#include <QFile>

namespace compose {
namespace {

const media::VideoCodec &videoCodecOf(const MediaChoice &choice)
{
    const std::vector<const media::VideoCodec *> held = media::videoCodecsFor(choice.container);
    // With no codec chosen, the first one listed for the container is taken. A chosen codec is
    // never swapped for another: if the container cannot hold it, the error lists those it takes.
    if (choice.videoCodec.empty()) {
        if (held.empty())
            throw pictoreel::Error("No video encoder for "
                                   + std::string(media::containerName(choice.container))
                                   + " is available");
        return *held.front();
    }
    if (const media::VideoCodec *codec = media::findVideoCodec(choice.container, choice.videoCodec))
        return *codec;
    throw pictoreel::Error("A " + std::string(media::containerName(choice.container))
                           + " file cannot hold the codec " + choice.videoCodec
                           + "; it takes: " + [&] {
                                 std::string names;
                                 for (const media::VideoCodec *codec : held)
                                     names += (names.empty() ? "" : ", ") + std::string(codec->id);
                                 return names;
                             }());
}

void writePacked(media::VideoMuxer &muxer, PackedFrame &frame)
{
    const auto &header = frame.dib.header();
    const std::ptrdiff_t stride = std::ptrdiff_t((header.biWidth * 24 + 31) / 32 * 4);
    // The rows lie bottom-up, so the muxer gets the address of the last row in memory, which is
    // the top of the picture, and steps backwards. At 5 x 4 pixels the stride is 16: it starts at
    // byte 48 and moves by -16.
    muxer.writeFrame(frame.dib.pixels() + stride * (header.biHeight - 1), -stride, 3);
}

} // namespace

std::vector<std::string> ComposeMedia(const CompositionRun &run, ComposeHost &host)
{
    if (run.FrameList.empty())
        throw pictoreel::Error("No bitmaps on the Bitmaps list");
    checkRunSettings(run);
    MediaChoice choice = run.media;
    // The host may change this copy, so the codec is looked up only afterwards, and the settings
    // below are taken from the copy rather than from run.media.
    host.chooseMediaCompression(choice);
    const media::VideoCodec &codec = videoCodecOf(choice);
    // Lossless codecs are let through at odd sizes. For others the message offers the even sizes
    // below and above: 641 x 480 suggests 640 x 480 or 642 x 480. The lower one stops at 2, since
    // a width of 1 would round down to 0.
    if (!codec.lossless && (run.FrameWidth % 2 || run.FrameHeight % 2))
        throw pictoreel::Error(QStringLiteral("%1 needs an even width and height: %2 x %3 cannot "
                                              "be used; %4 x %5 or %6 x %7 can.")
                                   .arg(codec.name)
                                   .arg(run.FrameWidth)
                                   .arg(run.FrameHeight)
                                   .arg(std::max(2, run.FrameWidth / 2 * 2))
                                   .arg(std::max(2, run.FrameHeight / 2 * 2))
                                   .arg((run.FrameWidth + 1) / 2 * 2)
                                   .arg((run.FrameHeight + 1) / 2 * 2)
                                   .toStdString());

    // Transitions that do not fit are refused before anything is written.
    const int frames = videoFrameCount(run);
    media::VideoSettings video;
    video.codec = &codec;
    video.width = run.FrameWidth;
    video.height = run.FrameHeight;
    video.framesPerSecond = run.FramesPerSecond;
    video.crf = choice.crf;
    video.preset = choice.preset;
    video.keyFrameEvery = choice.keyFrameEvery;
    video.quality = choice.quality;
    video.memory = choice.encoderMemory;
    // A negative defaultCrf marks a codec without CRF, so a CRF chosen for it is refused instead
    // of being dropped silently.
    if (choice.crf && codec.defaultCrf < 0)
        throw pictoreel::Error(std::string(codec.name)
                               + " has no CRF; its quality is set with "
                                 "a quality from 0 to 100");

    // Every sound file is read through before the output is made.
    std::optional<SoundPlan> sound = planSound(run, double(frames) / run.FramesPerSecond);

    const std::string target = QFile::encodeName(run.OutputFileName).toStdString();
    // Always throws, so nothing after a call to it runs. With noSpace set, the given reason gives
    // way to the one about the full disk.
    const auto fail = [&](const std::string &reason, bool noSpace) -> void {
        throw pictoreel::Error(
            QStringLiteral("Unable to save the video file %1: %2")
                .arg(run.OutputFileName,
                     noSpace ? QStringLiteral("the disk is full or the file may grow no larger")
                             : QString::fromStdString(reason))
                .toStdString());
    };
    vfw::TemporaryOutput temporary(target);
    if (!temporary.made())
        fail("the file cannot be created", false);

    host.setProgressMaximum(frames);
    host.setProgressPosition(0);
    // Declared outside the try block so that the handler can ask it about disk space, and after
    // the sound plan, which its callback uses by reference and which must outlive it.
    std::unique_ptr<media::VideoMuxer> muxer;
    try {
        muxer = std::make_unique<media::VideoMuxer>(
            temporary.path(), choice.container, video,
            sound ? std::optional(sound->audio) : std::nullopt,
            [&](float *out, int count) { return sound ? sound->fitted->read(out, count) : 0; });
        CompositionRun drawn = run;
        drawn.PixelBits = 24; // the encoders take whole colours
        // The supply is told whether this muxer accepts JPEG planes; each frame then says through
        // inPlanes which form it came in, and the loop picks the matching write.
        const std::unique_ptr<FrameSupply> pipeline
            = makeFrameSupply(drawn, muxer->takesJpegPlanes());
        PackedFrame frame;
        int written = 0;
        while (pipeline->next(frame)) {
            for (int repeat = 0; repeat < frame.count; ++repeat) {
                if (host.cancelRequested())
                    throw RunCancelled();
                // A picture is handed over once and then only repeated: a count of 3 makes one
                // write and two repeats, with progress and cancelling handled at each of the
                // three.
                if (repeat > 0)
                    muxer->repeatFrame();
                else if (frame.inPlanes)
                    muxer->writeJpegFrame({frame.planes.y.data(), frame.planes.cb.data(),
                                           frame.planes.cr.data(), frame.planes.yStride,
                                           frame.planes.chromaStride});
                else
                    writePacked(*muxer, frame);
                host.setProgressPosition(++written);
            }
        }
        muxer->finish();
    } catch (const RunCancelled &) {
        // RunCancelled is itself a pictoreel::Error, so it has to be caught first; otherwise a
        // cancelled run would be reported as a failure to save.
        throw;
    } catch (const pictoreel::Error &error) {
        // The muxer is still null when its own constructor threw, hence the test before asking it.
        fail(error.what(), muxer && muxer->outOfSpace());
    }
    // The muxer is destroyed before the file it wrote is moved.
    muxer.reset();
    if (!temporary.moveTo(target))
        fail("the finished file cannot be moved into place", false);
    return sound ? sound->notes : std::vector<std::string> {};
}

} // namespace compose
