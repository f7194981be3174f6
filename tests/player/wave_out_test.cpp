/*
 * Drives WaveOut the way a player would: open a device from raw format bytes, prepare and write
 * blocks, then collect them from the WaveDoneEvent events delivered to a receiver object. Each
 * block carries a number in its header, so the tests can check which blocks came back and in what
 * order. Ownership travels with the block: a successful write takes it from the caller, and the
 * done event gives it to the receiver. Tests that play sound handle events until the blocks
 * arrive, while those that reset or close a device deliver just the events already posted.
 */
#include "player/wave_out.h"
#include "player_fixtures.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// WAVEFORMATEX bytes for uncompressed sound.
std::vector<std::uint8_t> pcmFormat(std::uint16_t tag, int channels, int rate, int bits)
{
    // Bytes per frame, one sample for each channel: 2 channels of 16 bits give 4, and at 22050
    // frames a second that makes 88200 bytes a second.
    const int blockAlign = channels * bits / 8;
    const int bytesPerSecond = rate * blockAlign;
    // Low byte first, and bits above the sixteenth are dropped. A 32-bit field is therefore
    // written as two calls, low half first: 88200 is 0x15888 and becomes 88 58 01 00.
    const auto le16 = [](int v) {
        return std::vector<std::uint8_t> {std::uint8_t(v), std::uint8_t(v >> 8)};
    };
    std::vector<std::uint8_t> format;
    const auto append = [&](std::vector<std::uint8_t> bytes) {
        format.insert(format.end(), bytes.begin(), bytes.end());
    };
    append(le16(tag));
    append(le16(channels));
    append(le16(rate));
    append(le16(rate >> 16));
    append(le16(bytesPerSecond));
    append(le16(bytesPerSecond >> 16));
    append(le16(blockAlign));
    append(le16(bits));
    // The size of the extra format data, none for these formats. It brings the structure to its
    // full 18 bytes.
    append(le16(0));
    return format;
}

// Keeps the blocks handed back, in the order they came.
class BlockReceiver : public QObject
{
public:
    std::vector<std::unique_ptr<WaveBlock>> returned;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != WaveDoneEvent::EventType)
            return QObject::event(event);
        // The event is deleted once it has been delivered, so the block has to be moved out of it
        // here to outlive this call.
        returned.push_back(static_cast<WaveDoneEvent *>(event)->takeBlock());
        return true;
    }
};

// The tag is stored as a plain number in the pointer-sized user field, and tagOf reads it back.
// Preparing comes before writing because a device refuses a block that was not prepared on it.
std::unique_ptr<WaveBlock> taggedBlock(const WaveOut &device, std::uint32_t size, int tag)
{
    auto block = std::make_unique<WaveBlock>(size);
    block->header.dwUser = reinterpret_cast<void *>(std::intptr_t(tag));
    device.prepare(block->header);
    return block;
}

int tagOf(const WaveBlock &block)
{
    return int(reinterpret_cast<std::intptr_t>(block.header.dwUser));
}

struct FormatCase
{
    int channels;
    int rate;
    int bits;
};

class WaveOutFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

// PCM of 8 and 16 bits, mono and stereo, at any rate plays: every block comes back, in order.
TEST_P(WaveOutFormatTest, PlaysBlocksAndHandsThemBackInOrder)
{
    const FormatCase format = GetParam();
    BlockReceiver receiver;
    auto device = WaveOut::open(pcmFormat(1, format.channels, format.rate, format.bits), &receiver);
    ASSERT_NE(device, nullptr);
    // 256 frames in any format, for example 2 * 16 / 8 * 256 = 1024 bytes for 16-bit stereo. That
    // is why one frame count, 3 * 256, fits all the cases below.
    const std::uint32_t blockBytes = std::uint32_t(format.channels * format.bits / 8 * 256);
    for (int tag = 1; tag <= 3; ++tag) {
        auto block = taggedBlock(*device, blockBytes, tag);
        ASSERT_TRUE(device->write(block));
        // A successful write leaves the caller's pointer null, since the block now belongs to the
        // device.
        EXPECT_EQ(block, nullptr);
    }
    ASSERT_TRUE(processEventsUntil([&] { return receiver.returned.size() == 3; }));
    for (int i = 0; i < 3; ++i) {
        const WaveHeader &header = receiver.returned[std::size_t(i)]->header;
        EXPECT_EQ(tagOf(*receiver.returned[std::size_t(i)]), i + 1);
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(header.device, device->serial());
    }
    EXPECT_EQ(device->playedFrames(), 3 * 256);
}

INSTANTIATE_TEST_SUITE_P(Pcm, WaveOutFormatTest,
                         ::testing::Values(FormatCase {1, 11025, 8}, FormatCase {2, 8000, 8},
                                           FormatCase {1, 44100, 16}, FormatCase {2, 22050, 16},
                                           FormatCase {2, 7350, 16}));

TEST(WaveOut, ResetHandsBackEveryQueuedBlockAtOnce)
{
    BlockReceiver receiver;
    auto device = WaveOut::open(pcmFormat(1, 2, 8000, 16), &receiver);
    ASSERT_NE(device, nullptr);
    // Paused before the first write, so no block can finish by itself: all four are still queued
    // at the reset, and the played count must be 0.
    device->pause();
    for (int tag = 1; tag <= 4; ++tag) {
        auto block = taggedBlock(*device, 32000, tag); // a second each
        ASSERT_TRUE(device->write(block));
    }
    device->reset();
    EXPECT_EQ(device->playedFrames(), 0);
    // Delivers what is already posted and does not wait. The test passes only if reset() has
    // posted all the blocks by the time it returns.
    QCoreApplication::sendPostedEvents(&receiver, WaveDoneEvent::EventType);
    ASSERT_EQ(receiver.returned.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tagOf(*receiver.returned[std::size_t(i)]), i + 1);
}

// A block prepared on a device closed since belongs to no later device.
TEST(WaveOut, KnowsTheBlocksOfEachDevice)
{
    BlockReceiver receiver;
    const auto format = pcmFormat(1, 1, 8000, 8);
    auto first = WaveOut::open(format, &receiver);
    ASSERT_NE(first, nullptr);
    auto block = taggedBlock(*first, 64, 1);
    const std::uint64_t firstSerial = first->serial();
    // This resets the smart pointer and so destroys the device, unlike device->reset(), which
    // empties the queue of a device that stays open.
    first.reset();
    auto second = WaveOut::open(format, &receiver);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->serial(), firstSerial);

    // A refused write leaves the block with the caller, so the same block can be tried again
    // below.
    EXPECT_FALSE(second->write(block));
    ASSERT_NE(block, nullptr);
    // Refusing to unprepare must also leave the header as it was, with its prepared flag still
    // set.
    EXPECT_FALSE(second->unprepare(block->header));
    EXPECT_TRUE(block->header.dwFlags & WHDR_PREPARED);
    // Preparing the block again ties it to the second device, which then accepts the same call it
    // refused above.
    second->prepare(block->header);
    EXPECT_TRUE(second->unprepare(block->header));
    EXPECT_FALSE(block->header.dwFlags & WHDR_PREPARED);
}

TEST(WaveOut, DecodesFormatsTheDeviceCannotTake)
{
    BlockReceiver receiver;
    auto device = WaveOut::open(pcmFormat(3, 2, 8000, 32), &receiver); // float
    ASSERT_NE(device, nullptr);
    // A frame is 2 channels of 4 bytes, so this block holds 400 frames. The played count is
    // expected in frames of the format given to open(), whatever the device itself is fed.
    auto block = taggedBlock(*device, 8 * 400, 1);
    ASSERT_TRUE(device->write(block));
    ASSERT_TRUE(processEventsUntil([&] { return receiver.returned.size() == 1; }));
    EXPECT_EQ(device->playedFrames(), 400);
}

TEST(WaveOut, RefusesWhatNothingCanPlay)
{
    BlockReceiver receiver;
    EXPECT_EQ(WaveOut::open(pcmFormat(0x1234, 2, 8000, 16), &receiver), nullptr);
    // A known tag with a rate of zero, then a format that ends right after its two tag bytes.
    EXPECT_EQ(WaveOut::open(pcmFormat(1, 2, 0, 16), &receiver), nullptr);
    EXPECT_EQ(WaveOut::open({1, 0}, &receiver), nullptr);
}

TEST(WaveOut, SaysWhetherTheFormatOrTheDeviceFailed)
{
    BlockReceiver receiver;
    const struct
    {
        const char *name;
        const char *driver;
        std::vector<std::uint8_t> format;
        WaveOut::Failure failure;
    } cases[] = {
        {"no sound device", "nosuchdriver", pcmFormat(1, 2, 8000, 16), WaveOut::Failure::NoDevice},
        {"no device for decoded sound", "nosuchdriver", pcmFormat(3, 2, 8000, 32),
         WaveOut::Failure::NoDevice},
        {"a format nothing plays", "dummy", pcmFormat(0x1234, 2, 8000, 16),
         WaveOut::Failure::Format},
        {"a short format", "dummy", {1, 0}, WaveOut::Failure::Format},
    };
    for (const auto &row : cases) {
        // Lives for one row only, so its driver setting is gone before the next row and before the
        // last open below.
        const SoundDriver driver(row.driver);
        // Neither answer is the default, so an unset failure cannot pass.
        auto failure = row.failure == WaveOut::Failure::Format ? WaveOut::Failure::NoDevice
                                                               : WaveOut::Failure::Format;
        EXPECT_EQ(WaveOut::open(row.format, &receiver, &failure), nullptr) << row.name;
        EXPECT_EQ(failure, row.failure) << row.name;
    }
    // The device opens again once the driver exists.
    EXPECT_NE(WaveOut::open(pcmFormat(1, 2, 8000, 16), &receiver), nullptr);
}

// Blocks still queued when the device closes are handed back, not lost.
TEST(WaveOut, ClosingHandsBackQueuedBlocks)
{
    BlockReceiver receiver;
    auto device = WaveOut::open(pcmFormat(1, 1, 8000, 16), &receiver);
    ASSERT_NE(device, nullptr);
    device->pause();
    auto block = taggedBlock(*device, 16000, 7);
    ASSERT_TRUE(device->write(block));
    // Destroys the device while the receiver lives on. The done event is delivered after that, so
    // the block it carries must not depend on the device.
    device.reset();
    QCoreApplication::sendPostedEvents(&receiver, WaveDoneEvent::EventType);
    ASSERT_EQ(receiver.returned.size(), 1u);
    EXPECT_EQ(tagOf(*receiver.returned[0]), 7);
}

} // namespace
