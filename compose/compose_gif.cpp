/*
 * Turns a run into an animated GIF. The frames are drawn through the same supply as the other
 * outputs, gathered in memory as pictures with their durations, and encoded and saved in one step
 * after the last one. Cancelling is therefore noticed only while frames are gathered, before
 * anything is saved.
 */
#include "compose/composition.h"

#include "compose/frame_pipeline.h"
#include "compose/run_checks.h"
#include "compose/show_pipeline.h"
#include "imaging/animated_gif.h"
#include "imaging/picture_writer.h"

namespace compose {
namespace {

// A packed 24-bit frame (rows bottom-up) as a picture of its own.
QImage pictureOf(vfw::PackedDib &dib)
{
    const auto &header = dib.header();
    // Rows are padded to 4 bytes: a width of 5 takes 120 bits, so 16 bytes.
    const qsizetype stride = qsizetype((header.biWidth * 24 + 31) / 32 * 4);
    return QImage(dib.pixels(), header.biWidth, header.biHeight, stride, QImage::Format_BGR888)
        .mirrored();
}

} // namespace

bool isAnimatedGifName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

std::vector<std::string> ComposeGif(const CompositionRun &run, ComposeHost &host)
{
    if (run.FrameList.empty())
        throw pictoreel::Error("No bitmaps on the Bitmaps list");
    checkRunSettings(run);
    host.setProgressMaximum(videoFrameCount(run));
    host.setProgressPosition(0);
    CompositionRun drawn = run;
    // pictureOf reads three bytes a pixel, whatever depth the run asks for.
    drawn.PixelBits = 24;
    const std::unique_ptr<FrameSupply> pipeline = makeFrameSupply(drawn);
    // A frame repeated is one GIF frame shown for all its repetitions.
    std::vector<QImage> pictures;
    std::vector<double> durations;
    PackedFrame frame;
    int written = 0;
    while (pipeline->next(frame)) {
        if (host.cancelRequested())
            throw RunCancelled();
        pictures.push_back(pictureOf(frame.dib));
        // Kept in step with pictures, one duration in seconds for each: 12 repetitions at 24
        // frames per second last 0.5.
        durations.push_back(frame.count / double(run.FramesPerSecond));
        written += frame.count;
        host.setProgressPosition(written);
    }
    // Only encoding and saving get this message; errors from drawing the frames pass through as
    // they are.
    try {
        imaging::saveBytes(imaging::encodeAnimatedGif(pictures, durations, {}), run.OutputFileName);
    } catch (const pictoreel::Error &error) {
        throw pictoreel::Error(QStringLiteral("Unable to save the video file %1: %2")
                                   .arg(run.OutputFileName, QString::fromUtf8(error.what()))
                                   .toStdString());
    }
    if (!run.WaveFileName.isEmpty() || !run.SoundFiles.isEmpty())
        return {"an animated GIF holds no sound: the sound was left out"};
    return {};
}

} // namespace compose
