#include "player/audio_play.h"
#include "player_fixtures.h"
#include "player_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <optional>

namespace {

std::string stateName(PlayerState state)
{
    switch (state) {
    case PlayerState::Closed:
        return "closed";
    case PlayerState::Stopped:
        return "stopped";
    case PlayerState::Playing:
        return "playing";
    }
    return "?";
}

// A run of operations on a player holding mjpeg15.avi (ten frames at 15 frames a second with
// two seconds of sound, so the sound is longer than the video), and where it must end. Frames
// drawn and the position are left unchecked (nullopt, -1) where they depend on timing. Ticks
// queued behind a stop still move the position, so the frame period is kept long.
struct TransitionCase
{
    const char *name;
    std::function<void(PlayerHarness &)> act;
    PlayerState state;
    std::vector<std::string> events;
    std::optional<std::vector<int>> drawn;
    int position;
};

void playToTheEnd(PlayerHarness &h, int from, int to)
{
    h.player->Play(from, to, 1);
    ASSERT_TRUE(h.waitForStop());
}

void playSomeFrames(PlayerHarness &h, int from)
{
    h.player->Play(from, 9, 0);
    ASSERT_TRUE(processEventsUntil([&] { return h.drawn.size() >= 3; }));
}

class PlayerStateTest : public ::testing::TestWithParam<TransitionCase>
{
};

TEST_P(PlayerStateTest, EndsInTheStateItShould)
{
    const TransitionCase &c = GetParam();
    PlayerHarness h;
    h.open(fixtureFile("mjpeg15.avi"));
    ASSERT_EQ(h.player->State(), PlayerState::Stopped);
    c.act(h);
    EXPECT_EQ(stateName(h.player->State()), stateName(c.state));
    EXPECT_EQ(h.player->Active(), c.state == PlayerState::Playing);
    EXPECT_EQ(h.events, c.events);
    if (c.drawn) {
        EXPECT_EQ(h.drawn, *c.drawn);
    }
    if (c.position >= 0) {
        // A tick the clock sent just before the stop lands after it on a slow machine.
        EXPECT_EQ(h.player->Position(), c.position + h.ticksWhileStopped);
    }
    // Sound plays exactly while the picture does, although there is more of it than video.
    EXPECT_EQ(h.player->AudioPlayer()->Playing(), c.state == PlayerState::Playing);
    EXPECT_EQ(h.player->FrameCount(), c.state == PlayerState::Closed ? 0 : 10);
}

const TransitionCase transitionCases[] = {
    {"PlayToTheLastFrame",
     [](PlayerHarness &h) { playToTheEnd(h, 0, 9); },
     PlayerState::Stopped,
     {"start", "stop"},
     std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
     10},
    {"PlayFromTheLastFrame",
     [](PlayerHarness &h) { playToTheEnd(h, 9, 9); },
     PlayerState::Stopped,
     {"start", "stop"},
     std::vector<int> {9},
     10},
    // As the extractor plays: up to the frame count, one past the last frame, which shows
    // nothing.
    {"PlayFromTheLastFramePastTheEnd",
     [](PlayerHarness &h) { playToTheEnd(h, 9, 10); },
     PlayerState::Stopped,
     {"start", "stop"},
     std::vector<int> {},
     11},
    // A pause is a stop that keeps the position: the frame shown stays the one it stopped at.
    {"PauseKeepsTheFrameShown",
     [](PlayerHarness &h) {
         playSomeFrames(h, 0);
         h.player->Stop();
         ASSERT_FALSE(h.drawn.empty());
         EXPECT_EQ(h.drawn.back(), h.player->Position());
     },
     PlayerState::Stopped,
     {"start", "stop"},
     std::nullopt,
     -1},
    {"PauseThenPlayOnToTheEnd",
     [](PlayerHarness &h) {
         playSomeFrames(h, 5);
         h.player->Stop();
         // Ticks queued behind the stop still move the position: let them land first.
         QCoreApplication::processEvents();
         const int paused = h.player->Position();
         h.clearLogs();
         playToTheEnd(h, paused, 9);
         std::vector<int> expected;
         for (int frame = paused + 1; frame <= 9; ++frame)
             expected.push_back(frame);
         expected.push_back(9);
         EXPECT_EQ(h.drawn, expected) << "paused at " << paused;
     },
     PlayerState::Stopped,
     {"start", "stop"},
     std::nullopt,
     10},
    {"StopAtTheFirstFrame",
     [](PlayerHarness &h) {
         h.player->Play(0, 9, 0);
         h.player->Stop();
         h.player->Stop(); // a second stop reports and draws nothing
     },
     PlayerState::Stopped,
     {"start", "stop"},
     std::vector<int> {0},
     0},
    {"PlayAgainAfterTheEnd",
     [](PlayerHarness &h) {
         playToTheEnd(h, 8, 9);
         h.clearLogs();
         h.player->SetActive(true); // the whole stored range, without end
         ASSERT_TRUE(processEventsUntil([&] { return h.drawn.size() >= 3; }));
         h.drawn.resize(3);
     },
     PlayerState::Playing,
     {"start"},
     std::vector<int> {9, 8, 9},
     -1},
    {"CloseWhilePlaying",
     [](PlayerHarness &h) {
         playSomeFrames(h, 0);
         h.player->SetFileName(QString());
     },
     PlayerState::Closed,
     {"start", "stop", "close"},
     std::nullopt,
     -1},
    {"PositionSetWhilePlaying",
     [](PlayerHarness &h) {
         playSomeFrames(h, 0);
         h.player->SetPosition(0);
     },
     PlayerState::Stopped,
     {"start", "stop"},
     std::nullopt,
     0},
};

INSTANTIATE_TEST_SUITE_P(Transitions, PlayerStateTest, ::testing::ValuesIn(transitionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlayerStates, ClosedUntilAFileOpens)
{
    PlayerHarness h;
    EXPECT_EQ(h.player->State(), PlayerState::Closed);
    h.player->SetFileName(fixtureFile("unknowncodec.avi"));
    EXPECT_EQ(h.player->State(), PlayerState::Closed);
    h.player->SetFileName(fixtureFile("silent.avi"));
    EXPECT_EQ(h.player->State(), PlayerState::Stopped);
    h.player->SetFileName(fixtureFile("notavi.avi"));
    EXPECT_EQ(h.player->State(), PlayerState::Closed);
    EXPECT_EQ(h.events, (std::vector<std::string> {"open", "close"}));
}

} // namespace
