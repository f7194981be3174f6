// The play engine: a range of frames played a number of times on a timer at the stream's own
// frame period, with the sound aligned to the picture at the start of every pass.

#include "player/audio_play.h"
#include "player/dcaviplayer.h"
#include "player/frame_timer.h"
#include "player/open_video.h"
#include "vfw/avifile.h"

#include <cstdint>

void TDCAVIPlayer::Play(int from, int to, int count)
{
    Stop();
    if (!FVideo)
        return;
    // Frame numbers are 16 bits wide here.
    FPosition = std::uint16_t(from);
    FStartFrame = std::uint16_t(from);
    FStopFrame = std::uint16_t(to);
    FRepetitionsLeft = count;
    FFramePeriod = FVideo->framePeriodMs();

    DoStart();
    FState = PlayerState::Playing;
    // The first tick's frame too is decoded while the timer runs, not on the first tick.
    DecodeNextAhead();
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
    FState = PlayerState::Stopped;
    DoStop();
    RefreshPicture(Refresh::Now);
}

void TDCAVIPlayer::FrameTick()
{
    // A tick still queued when playback stopped only moves the position: it must not rewind
    // or start the sound of an idle player.
    if (IsPlaying())
        CheckRangeEnd();
    ++FPosition;
    if (IsPlaying() && !FBusy) {
        RefreshPicture(Refresh::Now);
        DecodeNextAhead();
        RefreshPlayersAbove();
    }
}

// Decoded while the current frame is shown, for the next tick to take.
void TDCAVIPlayer::DecodeNextAhead()
{
    if (const int next = NextFrameShown(); next >= 0 && FVideo)
        FVideo->frames().decodeAhead(next);
}

// The frame the next tick draws, or -1 when it ends playback.
int TDCAVIPlayer::NextFrameShown() const
{
    if (FPosition < FStopFrame)
        return FPosition + 1;
    return FRepetitionsLeft == 1 ? -1 : FStartFrame;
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
    vfw::PAVISTREAM audio = FVideo ? FVideo->audio() : nullptr;
    if (!audio || !FPlaySound)
        return;
    vfw::PAVISTREAM video = FVideo->video();
    const long start = vfw::AVIStreamTimeToSample(audio, vfw::AVIStreamSampleToTime(video, from));
    const long end = vfw::AVIStreamTimeToSample(audio, vfw::AVIStreamSampleToTime(video, to));
    if (FAudioPlay->Play(this, audio, std::int32_t(start), std::int32_t(end)))
        return;
    if (FAudioPlay->NoDevice())
        emit playsWithoutSound(QStringLiteral("No sound device could be opened"));
    else if (!FAudioPlay->SoundRefusal().empty())
        emit playsWithoutSound(QStringLiteral("The sound cannot be decoded (%1)")
                                   .arg(QString::fromStdString(FAudioPlay->SoundRefusal())));
}
