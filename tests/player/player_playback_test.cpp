/*
 * Plays short test files through the event loop and checks which frames are drawn, which
 * notifications arrive and where the position ends. A test usually opens its file through the
 * harness, which empties the logs, starts playback and handles events until the player stops or
 * has drawn enough. The expected lists follow one pattern: the first pass leaves out its start
 * frame, later passes include it, and a stop draws a frame once more. The parameterised suites at
 * the end run the same checks over files of many kinds, usable and not.
 */
#include "player/audio_play.h"
#include "player/frame_timer.h"
#include "player_fixtures.h"
#include "player_harness.h"
#include "vfw/avifile.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Both ends are included: frames(2, 5) gives 2, 3, 4, 5. With last one below first the result is
// empty; a still lower last would turn into a huge size in the cast.
std::vector<int> frames(int first, int last)
{
    std::vector<int> result(std::size_t(last - first + 1));
    std::iota(result.begin(), result.end(), first);
    return result;
}

// The first list is taken by value and extended as a copy, so calls can be nested and neither
// argument changes.
std::vector<int> concat(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first pass starts after the start frame, the second shows it; the stop draws the last
// frame once more and leaves the position one past it.
TEST(PlayerPlayback, PlaysEveryFrameOfEachPassThenStops)
{
    PlayerHarness h;
    h.open(fixtureFile("mjpeg15.avi"));
    h.player->Play(0, 9, 2);
    // At 15 frames a second a frame lasts 66.7 ms, which is rounded to 67.
    EXPECT_EQ(h.player->FramePeriod(), 67);
    EXPECT_TRUE(h.player->Active());
    EXPECT_TRUE(h.drawn.empty()) << "Play draws nothing itself";
    ASSERT_TRUE(h.waitForStop());
    // Nine frames, then ten, then the extra one from the stop: twenty draws in all.
    EXPECT_EQ(h.drawn, concat(concat(frames(1, 9), frames(0, 9)), {9}));
    EXPECT_EQ(h.events, (std::vector<std::string> {"start", "stop"}));
    EXPECT_EQ(h.player->Position(), 10);
}

TEST(PlayerPlayback, RepeatsWithoutEndWhenRepetitionsIsZero)
{
    PlayerHarness h;
    h.open(fixtureFile("silent.avi"));
    // The range and the count are set one by one here, and SetActive starts playback from these
    // stored values instead of from arguments to Play.
    h.player->SetRepetitions(0);
    h.player->SetStartFrame(2);
    h.player->SetStopFrame(5);
    h.player->SetActive(true);
    ASSERT_TRUE(processEventsUntil([&] { return h.drawn.size() >= 15; }));
    EXPECT_TRUE(h.player->Active());
    const std::vector<int> expected
        = concat(concat(concat(frames(3, 5), frames(2, 5)), frames(2, 5)), frames(2, 5));
    // Only the first fifteen draws are compared, 3 + 4 + 4 + 4 over four passes, because more may
    // have been logged by the time the wait ends.
    EXPECT_EQ(std::vector<int>(h.drawn.begin(), h.drawn.begin() + 15), expected);
    h.player->SetActive(false);
    EXPECT_FALSE(h.player->Active());
    EXPECT_EQ(h.events, (std::vector<std::string> {"start", "stop"}));
}

TEST(PlayerPlayback, SettingThePositionStopsPlayback)
{
    PlayerHarness h;
    h.open(fixtureFile("silent.avi"));
    // With 0 repetitions playback has no end of its own, so the stop seen below must come from
    // SetPosition.
    h.player->Play(0, 9, 0);
    ASSERT_TRUE(processEventsUntil([&] { return h.drawn.size() >= 3; }));
    h.player->SetPosition(7);
    EXPECT_FALSE(h.player->Active());
    EXPECT_EQ(h.player->Position(), 7);
    EXPECT_EQ(h.events, (std::vector<std::string> {"start", "stop"}));
}

TEST(PlayerPlayback, PlayOnARunningPlayerStopsThenStarts)
{
    PlayerHarness h;
    h.open(fixtureFile("silent.avi"));
    h.player->Play(0, 9, 0);
    h.player->Play(3, 6, 1);
    // Checked before any events are handled, so the second run cannot have finished and added its
    // own stop.
    EXPECT_EQ(h.events, (std::vector<std::string> {"start", "stop", "start"}));
    ASSERT_TRUE(h.waitForStop());
}

TEST(PlayerPlayback, StopOnAnIdlePlayerDoesNothing)
{
    PlayerHarness h;
    h.open(fixtureFile("silent.avi"));
    h.player->Stop();
    // Gives a notification or a repaint that was merely queued the chance to show up before the
    // logs are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.events.empty());
    EXPECT_TRUE(h.drawn.empty());
}

TEST(PlayerPlayback, CutsFrameNumbersToSixteenBits)
{
    PlayerHarness h;
    h.open(fixtureFile("mjpeg15.avi"));
    h.player->Play(70000, 70005, 1);
    // 70000 - 65536 = 4464, and 70005 becomes 4469 in the same way. The file has ten frames, so
    // the whole range lies past its end.
    EXPECT_EQ(h.player->StartFrame(), 4464);
    EXPECT_EQ(h.player->StopFrame(), 4469);
    EXPECT_EQ(h.player->Position(), 4464);
    // Frames past the end draw nothing; the pass still ends.
    ASSERT_TRUE(h.waitForStop());
    EXPECT_TRUE(h.drawn.empty());
    EXPECT_EQ(h.player->Position(), 4470);
}

TEST(PlayerPlayback, ARangeOfOneFrameStopsAtTheFirstTick)
{
    PlayerHarness h;
    h.open(fixtureFile("mjpeg15.avi"));
    h.player->Play(4, 4, 1);
    ASSERT_TRUE(h.waitForStop());
    // The single draw is the one made by the stop; the pass itself has no frame left after its
    // start frame.
    EXPECT_EQ(h.drawn, std::vector<int> {4});
    EXPECT_EQ(h.player->Position(), 5);
}

// A tick that was queued when playback stopped moves the position on and nothing else: no
// rewind, no drawing, and no sound from an idle player.
TEST(PlayerPlayback, ATickQueuedAfterTheStopOnlyMovesThePosition)
{
    PlayerHarness h;
    h.open(fixtureFile("mjpeg15.avi"));
    h.player->Play(4, 4, 1);
    ASSERT_TRUE(h.waitForStop());
    const int stoppedAt = h.player->Position();
    h.clearLogs();
    // The queue takes ownership of the event, hence the plain new. sendPostedEvents delivers it
    // before returning, so the checks below already see its effect.
    QCoreApplication::postEvent(h.player, new QEvent(FrameTickEventType));
    QCoreApplication::sendPostedEvents(h.player, FrameTickEventType);
    EXPECT_EQ(h.player->Position(), stoppedAt + 1);
    EXPECT_FALSE(h.player->Active());
    EXPECT_FALSE(h.player->AudioPlayer()->Playing());
    EXPECT_TRUE(h.drawn.empty());
    EXPECT_TRUE(h.events.empty());
}

TEST(PlayerPlayback, PlayWithoutAFileDoesNothing)
{
    PlayerHarness h;
    h.player->Play(0, 5, 1);
    EXPECT_FALSE(h.player->Active());
    EXPECT_TRUE(h.events.empty());
    // Both ways of starting are tried, since SetActive does not go through the arguments of Play.
    h.player->SetActive(true);
    EXPECT_FALSE(h.player->Active());
}

TEST(PlayerPlayback, SoundFollowsPlaySoundDuringPlayback)
{
    // The test opens the file a second time for itself, to work out which sample belongs to a
    // frame without asking the player.
    const AviStreams file(fixtureFile("mjpeg15.avi"));
    PlayerHarness h;
    h.open(file.name);
    const TAudioPlay *sound = h.player->AudioPlayer();
    h.player->Play(0, 9, 0);
    EXPECT_TRUE(sound->Playing());
    ASSERT_TRUE(processEventsUntil([&] { return h.drawn.size() >= 2; }));

    h.player->SetPlaySound(false);
    EXPECT_FALSE(sound->Playing());
    EXPECT_TRUE(h.player->Active());

    // On again: from the current frame's time; eight blocks of 512 samples are queued at once.
    const int frame = h.player->Position();
    h.player->SetPlaySound(true);
    EXPECT_TRUE(sound->Playing());
    // NextSample already counts what is queued, so it stands 8 * 512 = 4096 samples beyond the
    // frame's own sample.
    EXPECT_EQ(sound->NextSample(), file.audioSampleAtFrame(frame) + 8 * 512);
    h.player->Stop();
    EXPECT_FALSE(sound->Playing());
}

// Changing the file while playing plays the new one over its whole range.
TEST(PlayerPlayback, ANewFileDuringPlaybackPlaysOn)
{
    PlayerHarness h;
    h.open(fixtureFile("silent.avi"));
    // The 0 given to Play holds for that run alone. The new file goes by the 1 set here and ends
    // after one pass, which the wait below relies on.
    h.player->SetRepetitions(1);
    h.player->Play(2, 3, 0);
    h.player->SetFileName(fixtureFile("mjpeg.avi"));
    // The whole change happens inside SetFileName, so the log is complete before any event is
    // handled.
    EXPECT_EQ(h.events, (std::vector<std::string> {"start", "stop", "close", "open", "start"}));
    EXPECT_TRUE(h.player->Active());
    EXPECT_EQ(h.player->StartFrame(), 0);
    EXPECT_EQ(h.player->StopFrame(), 9);
    ASSERT_TRUE(h.waitForStop());
    // The old file's frame as playback stops, the new file's first frame, then its pass.
    EXPECT_EQ(h.drawn, concat(concat({2, 0}, frames(1, 9)), {9}));
}

struct CodecCase
{
    const char *file;
};

class PlayerCodecTest : public ::testing::TestWithParam<CodecCase>
{
};

// Real files of each kind play every frame with their sound.
TEST_P(PlayerCodecTest, PlaysTheWholeFile)
{
    PlayerHarness h;
    h.open(fixtureFile(GetParam().file));
    // The range and the expected draws below assume ten frames, so a file with another count ends
    // the test here.
    ASSERT_EQ(h.player->FrameCount(), 10);
    EXPECT_EQ(h.player->size(), QSize(64, 48));
    h.player->Play(0, 9, 1);
    EXPECT_TRUE(h.player->AudioPlayer()->Playing());
    ASSERT_TRUE(h.waitForStop());
    EXPECT_EQ(h.drawn, concat(frames(1, 9), {9}));

    // What is shown is the decoded picture: testsrc frames differ as time goes on.
    h.player->SetPosition(1);
    const QImage second = h.player->RenderImage();
    h.player->SetPosition(8);
    EXPECT_NE(h.player->RenderImage(), second);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlayerCodecTest,
                         ::testing::Values(CodecCase {"mjpeg.avi"}, CodecCase {"mpeg4.avi"},
                                           CodecCase {"h264.avi"}, CodecCase {"raw24.avi"},
                                           CodecCase {"raw8.avi"}, CodecCase {"aac.mp4"},
                                           CodecCase {"opus.mkv"}),
                         [](const auto &info) {
                             // Keeps the part before the first dot, so "aac.mp4" becomes "aac":
                             // GoogleTest allows no dots in these names. They must also be unique,
                             // so two files in one suite cannot differ by extension alone.
                             return QString(info.param.file).section('.', 0, 0).toStdString();
                         });

// Files the player cannot use leave it closed or play what they can, without a word.
class PlayerBadInputTest : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(PlayerBadInputTest, StaysQuietAndNeverHangs)
{
    PlayerHarness h;
    h.open(fixtureFile(GetParam().file));
    // Which way a file goes is left open: with no frames Play must be refused quietly, and with
    // some frames playback must come to an end before the wait times out.
    if (h.player->FrameCount() == 0) {
        EXPECT_TRUE(h.events.empty());
        h.player->Play(0, 9, 1);
        EXPECT_FALSE(h.player->Active());
        return;
    }
    h.player->Play(0, h.player->FrameCount() - 1, 1);
    EXPECT_TRUE(h.waitForStop());
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerBadInputTest,
                         ::testing::Values(CodecCase {"notavi.avi"}, CodecCase {"truncated.avi"},
                                           CodecCase {"soundonly.avi"},
                                           CodecCase {"unknowncodec.avi"}, CodecCase {"wave.avi"},
                                           CodecCase {"missing.avi"}),
                         [](const auto &info) {
                             return QString(info.param.file).section('.', 0, 0).toStdString();
                         });

TEST(PlayerBadInput, FilesWithoutPicturesStayClosed)
{
    for (const char *name : {"notavi.avi", "soundonly.avi", "unknowncodec.avi", "wave.avi"}) {
        PlayerHarness h;
        // SetFileName is called directly because the harness's open would clear the logs and hide
        // an "open" or "close" reported on the way.
        h.player->SetFileName(fixtureFile(name));
        EXPECT_EQ(h.player->FrameCount(), 0) << name;
        EXPECT_TRUE(h.events.empty()) << name;
    }
}

} // namespace
