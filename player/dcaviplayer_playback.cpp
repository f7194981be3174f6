// The play engine: a range of frames played a number of times on a timer at the stream's own
// frame period, with the sound aligned to the picture at the start of every pass.

#include "player/audio_play.h"
#include "player/dcaviplayer.h"
#include "player/frame_timer.h"
#include "vfw/avifile.h"

#include <cstdint>

namespace {

// scale * 1000 / rate, rounded to the nearest millisecond, as MulDiv rounds (halves away
// from zero); 0 for a rate of 0.
std::uint32_t framePeriodMs(std::uint32_t scale, std::uint32_t rate)
{
    if (rate == 0)
        return 0;
    return std::uint32_t((std::uint64_t(scale) * 1000 + rate / 2) / rate);
}

} // namespace

void TDCAVIPlayer::Play(int from, int to, int count)
{
    Stop();
    if (!FVideoStream)
        return;
    // Frame numbers are 16 bits wide here.
    FPosition = std::uint16_t(from);
    FStartFrame = std::uint16_t(from);
    FStopFrame = std::uint16_t(to);
    FRepetitionsLeft = count;

    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(FVideoStream, &info, sizeof info);
    FFramePeriod = framePeriodMs(info.dwScale, info.dwRate);

    DoStart();
    FActive = true;
    if (FAudioStream)
        StartSound(FPosition, FStopFrame);
    if (FrameTimer::acceptsPeriod(FFramePeriod))
        FTimer = std::make_unique<FrameTimer>(this, FFramePeriod);
}

void TDCAVIPlayer::Stop()
{
    FTimer.reset();
    if (!IsPlaying())
        return;
    FAudioPlay->Stop();
    FActive = false;
    DoStop();
    Redraw();
}

void TDCAVIPlayer::FrameTick()
{
    // A tick still queued when playback stopped only moves the position: it must not rewind
    // or start the sound of an idle player.
    if (IsPlaying())
        CheckRangeEnd();
    ++FPosition;
    if (IsPlaying() && !FBusy) {
        Redraw();
        RefreshPlayersAbove();
    }
}

// At the end of the range: ends the last pass, or rewinds for the next one.
void TDCAVIPlayer::CheckRangeEnd()
{
    if (FPosition < FStopFrame)
        return;
    if (FRepetitionsLeft > 0 && --FRepetitionsLeft == 0) {
        Stop();
        return;
    }
    FPosition = FStartFrame - 1;
    StartSound(FStartFrame, FStopFrame);
}

void TDCAVIPlayer::StartSound(int from, int to)
{
    if (!FAudioStream || !FPlaySound)
        return;
    const long start
        = vfw::AVIStreamTimeToSample(FAudioStream, vfw::AVIStreamSampleToTime(FVideoStream, from));
    const long end
        = vfw::AVIStreamTimeToSample(FAudioStream, vfw::AVIStreamSampleToTime(FVideoStream, to));
    FAudioPlay->Play(this, FAudioStream, std::int32_t(start), std::int32_t(end));
}
