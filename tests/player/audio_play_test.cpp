#include "player/audio_play.h"
#include "player_fixtures.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Stands for the player's window: hands every finished block back to the audio player.
class BlockReturner : public QObject
{
public:
    explicit BlockReturner(TAudioPlay &sound)
        : sound(sound)
    { }
    int returned = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != WaveDoneEvent::EventType)
            return QObject::event(event);
        ++returned;
        sound.BufferDone(static_cast<WaveDoneEvent *>(event)->takeBlock());
        return true;
    }

private:
    TAudioPlay &sound;
};

struct BlockCase
{
    const char *file;
    int start;
    int blockSize;
    int samplesPerBlock;
};

class AudioBlockTest : public ::testing::TestWithParam<BlockCase>
{
};

// Blocks hold whole samples: the larger of the sample size and 2048 bytes; eight are queued.
TEST_P(AudioBlockTest, QueuesEightBlocksOfWholeSamples)
{
    const BlockCase c = GetParam();
    const AviStreams file(fixtureFile(c.file));
    ASSERT_NE(file.audio, nullptr);
    TAudioPlay sound;
    BlockReturner window(sound);
    ASSERT_TRUE(sound.Play(&window, file.audio, c.start, -1));
    EXPECT_TRUE(sound.Playing());
    EXPECT_EQ(sound.BlockSize(), c.blockSize);
    EXPECT_EQ(sound.NextSample(), c.start + 8 * c.samplesPerBlock);
    // Each finished block brings the next one.
    ASSERT_TRUE(processEventsUntil([&] { return window.returned >= 2; }));
    EXPECT_GE(sound.NextSample(), c.start + 10 * c.samplesPerBlock);
    sound.Stop();
    EXPECT_FALSE(sound.Playing());
}

INSTANTIATE_TEST_SUITE_P(Streams, AudioBlockTest,
                         ::testing::Values(BlockCase {"mjpeg.avi", 10, 2048, 512},
                                           BlockCase {"adpcm4096.avi", 1, 4096, 1}));

TEST(AudioPlay, PlaysTheRangeToItsEndAndNoFurther)
{
    const AviStreams file(fixtureFile("mjpeg.avi"));
    TAudioPlay sound;
    BlockReturner window(sound);
    ASSERT_TRUE(sound.Play(&window, file.audio, 100, 1300));
    EXPECT_EQ(sound.NextSample(), 1300);
    // Three blocks (512, 512, 176 samples) play; the device then runs dry but stays open.
    ASSERT_TRUE(processEventsUntil([&] { return window.returned == 3; }));
    EXPECT_TRUE(sound.Playing());
    EXPECT_EQ(sound.PlayedMilliseconds(), 1200 * 1000 / 22050);
}

TEST(AudioPlay, RefusesRangesAndStreamsItCannotPlay)
{
    const AviStreams file(fixtureFile("mjpeg.avi"));
    TAudioPlay sound;
    BlockReturner window(sound);
    ASSERT_TRUE(sound.Play(&window, file.audio, 0, -1));
    // An empty range stops what was playing.
    EXPECT_FALSE(sound.Play(&window, file.audio, 500, 500));
    EXPECT_FALSE(sound.Playing());
    EXPECT_FALSE(sound.Play(&window, file.audio, 500, 400));

    const AviStreams mp3(fixtureFile("mp3.avi"));
    ASSERT_NE(mp3.audio, nullptr);
    EXPECT_FALSE(sound.Play(&window, mp3.audio, 0, -1)) << "samples vary in size";
    // Stop on a closed player does nothing.
    sound.Stop();
    EXPECT_FALSE(sound.Playing());
}

// Blocks of a device closed since are released; while a new playback runs each of them
// still queues one block on the new device.
TEST(AudioPlay, LateBlocksOfAClosedDeviceQueueOneBlockEach)
{
    const AviStreams file(fixtureFile("mjpeg.avi"));
    TAudioPlay sound;
    BlockReturner window(sound);
    ASSERT_TRUE(sound.Play(&window, file.audio, 0, -1));
    ASSERT_TRUE(sound.Play(&window, file.audio, 1000, -1));
    EXPECT_EQ(sound.NextSample(), 1000 + 8 * 512);

    auto late = std::make_unique<WaveBlock>(2048);
    late->header.device = 0; // prepared on no open device
    late->header.dwFlags = WHDR_PREPARED | WHDR_DONE;
    sound.BufferDone(std::move(late));
    EXPECT_EQ(sound.NextSample(), 1000 + 9 * 512);

    // The eight blocks of the first device come back through the window and do the same.
    ASSERT_TRUE(processEventsUntil([&] { return window.returned >= 8; }));
    EXPECT_GE(sound.NextSample(), 1000 + 17 * 512);
    sound.Stop();
    // Without a playback a late block is only released.
    const int next = sound.NextSample();
    sound.BufferDone(std::make_unique<WaveBlock>(2048));
    EXPECT_EQ(sound.NextSample(), next);
}

} // namespace
