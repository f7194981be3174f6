#pragma once

#include "compose/avi_settings.h"
#include "compose/compose_host.h"
#include "compose/media_output.h"
#include "compose/picture_source.h"
#include "compose/show.h"

#include "imaging/error.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace compose {

// A run that the host cancelled: nothing was written.
class RunCancelled : public pictoreel::Error
{
public:
    RunCancelled()
        : pictoreel::Error("The video was not written: the run was cancelled")
    { }
};

// What a finished run wrote.
struct RunSummary
{
    QString OutputFileName;
    int frameCount = 0;
    double seconds = 0; // frames at the stream's real rate
    qint64 fileBytes = 0;
    std::vector<std::string> soundNotes; // what was passed over or changed in the sound
    QStringList notes; // anything else that did not go as asked: a caption font that gave way
};

// One entry of the picture list that gives frames: its picture and how many frames show it.
struct FrameEntry
{
    int picture = 0; // index in the run's PictureSource
    std::int32_t count = 0; // at least 1
};

// The frames of one run in output order, as entries with their counts; the pictures are read
// when their turn comes.
using Frames = std::vector<FrameEntry>;

// What one composition run works on, set afresh for every run.
struct CompositionRun
{
    const PictureSource *pictures = nullptr;
    QString WaveFileName; // sound file to merge; empty for a silent video
    QString OutputFileName; // the AVI file to write
    Frames FrameList;
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
    bool StretchFrames = true;
    KeepProportions Proportions = KeepProportions::No; // how a stretched picture is placed
    std::int32_t FramesPerSecond = 24;
    std::int32_t PixelBits = 24;
    // How each picture of the source moves and passes to the next; empty, or shorter than the
    // source, leaves the others still with a cut.
    std::vector<PictureShow> Show;

    // Beyond AVI: the container and its codecs, the sound files played after WaveFileName.
    MediaChoice media;
    QStringList SoundFiles;

    // Photo sequences.
    double Deflicker = 0; // strength, 0 for none
};

// The frames of a picture list: entry i gives RepetitionCounts[i] frames of its picture (none
// when the count is 0 or less). Throws pictoreel::Error when there are more frames than a
// video can hold.
Frames makeFrameList(std::span<const std::int32_t> RepetitionCounts);
int frameCount(const Frames &frames);

// The run's settings copied from the project settings, and its frames; no output name yet.
// Every picture moves and passes to the next as the settings say (callers may then give
// pictures their own Show). The counts have one element per picture of the source, which
// must outlive the run.
CompositionRun prepareRun(const PictureSource &pictures,
                          std::span<const std::int32_t> RepetitionCounts,
                          const ProprietesAvi &settings);

// The show of a picture that follows the settings: their motion and strength, and their
// transition lasting their seconds at their frame rate, as a picture's seconds are counted.
PictureShow settingsShow(const ProprietesAvi &settings);
std::int32_t transitionFrames(double seconds, std::int32_t framesPerSecond);
// Gives the pictures that have one their own show (one element per picture; nothing where it
// follows the settings).
void applyOwnShows(std::span<const std::optional<PictureShow>> ownShows,
                   const ProprietesAvi &settings, CompositionRun &run);

// "Create AVI": asks for the output name in the save dialog (".avi" is appended to the chosen
// name, always) and composes the video. Gives what was written, or nothing when the dialog was
// cancelled. At the end of every run, also after an error, the progress bar is set to 0.
// Throws pictoreel::Error with the message of the step that failed, or RunCancelled when the
// host asked to cancel; no output file is left then.
// `ownShows`, when given, has one element per picture: a picture's own motion and transition,
// or nothing where it follows the settings.
std::optional<RunSummary> BuildFrameList(const PictureSource &pictures,
                                         std::span<const std::int32_t> RepetitionCounts,
                                         const ProprietesAvi &settings, ComposeHost &host,
                                         std::span<const std::optional<PictureShow>> ownShows = {});

// Writes the frames of run.FrameList to run.OutputFileName in one pass, after the compression
// choice: each entry's picture read, converted, drawn and packed once while the frame before
// is compressed and written, with the first stream of run.WaveFileName interleaved when set.
// The file is written under a temporary name beside the output and moved into place at the end.
// Calls the host's methods on the calling thread; cancelRequested() is asked between frames.
// Throws pictoreel::Error, or RunCancelled; nothing is left on disk then.
void ComposeAvi(const CompositionRun &run, ComposeHost &host);

// The same for MP4, MOV, Matroska and WebM through libavformat: frames at exactly
// FramesPerSecond, the sound list decoded, fitted and encoded beside them. Gives what was
// passed over or changed in the sound, one line each, for the summary.
std::vector<std::string> ComposeMedia(const CompositionRun &run, ComposeHost &host);

// An animated GIF of the frames at the run's size and frame rate, looping for ever; colours
// chosen by the GIF encoder. A GIF holds no sound: a sound set is left out, with a note.
std::vector<std::string> ComposeGif(const CompositionRun &run, ComposeHost &host);
// Whether an output of the AVI default is an animated GIF instead: a name ending in .gif.
bool isAnimatedGifName(const QString &fileName);

// ComposeAvi or ComposeMedia, as run.media.container says, or ComposeGif for a .gif name.
std::vector<std::string> ComposeVideo(const CompositionRun &run, ComposeHost &host);

// The sound files of a run in playing order: WaveFileName, then SoundFiles.
std::vector<std::string> soundFilesOf(const CompositionRun &run);

} // namespace compose
