#include "imaging/dib_image.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/support/test_pictures.h"
#include "vfw/handle_ptr.h"

namespace {

// Every frame our own decoder gives, as a player or the extractor asks for them.
std::vector<QImage> ownDecoderFrames(const QString &path)
{
    std::vector<QImage> frames;
    vfw::PAVIFILE opened = nullptr;
    EXPECT_EQ(vfw::AVIFileOpen(&opened, QFile::encodeName(path).constData(), vfw::OF_READ, nullptr),
              vfw::AVIERR_OK);
    const vfw::FilePtr file(opened);
    vfw::PAVISTREAM video = nullptr;
    if (!file || vfw::AVIFileGetStream(file.get(), &video, vfw::streamtypeVIDEO, 0))
        return frames;
    const vfw::StreamPtr stream(video);
    const vfw::GetFramePtr decoder(vfw::AVIStreamGetFrameOpen(stream.get(), nullptr));
    EXPECT_TRUE(decoder);
    for (long i = 0; decoder && i < vfw::AVIStreamLength(stream.get()); ++i) {
        QImage frame;
        EXPECT_TRUE(imaging::imageFromPackedDib(vfw::AVIStreamGetFrame(decoder.get(), i), frame,
                                                QImage::Format_BGR888))
            << "frame " << i;
        frames.push_back(frame);
    }
    return frames;
}

class RepeatedFramesTest : public ComposeFixture
{
protected:
    std::vector<StoredStream> compose(const std::string &codec)
    {
        compression.codecId = codec;
        QFile::remove(outputName());
        createAvi(pictures, counts, settingsFor(32, 24));
        return readStoredStreams(outputName());
    }

    const std::vector<QImage> pictures
        = {quadrantPicture(32, 24), bandPicture(32, 24), solidPicture(32, 24, qRgb(30, 160, 90))};
    const std::vector<std::int32_t> counts = {3, 1, 4};
};

// Repeats cost no drawing or conversion, and no encode where every packet stands alone. Each is
// still a chunk of its own: ffmpeg leaves empty chunks out of its index and then shows the
// wrong number of frames. ffmpeg and our own decoder must both give every frame; a codec that
// codes the repeat again may refine it, one that copies the packet shows it unchanged.
TEST_F(RepeatedFramesTest, EveryReaderShowsTheRepeats)
{
    compose("raw");
    const std::vector<QImage> expected = ownDecoderFrames(outputName());
    ASSERT_EQ(expected.size(), 8u);

    struct Row
    {
        std::string codec;
        bool packetCopied; // the repeat stores the packet of the frame before
        double leastPsnr;
    };
    const Row rows[] = {
        {"mpeg4", false, 30},   {"h264", false, 30}, {"msvideo1", false, 20},
        {"cinepak", false, 20}, {"mjpeg", true, 30},
    };
    const std::vector<bool> repeat = {false, true, true, false, false, true, true, true};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.codec);
        const std::vector<StoredStream> streams = compose(row.codec);
        ASSERT_EQ(streams.size(), 1u);
        const auto &samples = streams[0].samples;
        ASSERT_EQ(samples.size(), 8u);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_FALSE(samples[i].empty()) << "frame " << i;
            if (repeat[i] && row.packetCopied) {
                EXPECT_EQ(samples[i], samples[i - 1]) << "frame " << i;
            }
        }
        for (const auto &[reader, frames] :
             {std::pair {"ffmpeg", decodeFrames(outputName(), 32, 24)},
              std::pair {"our decoder", ownDecoderFrames(outputName())}}) {
            SCOPED_TRACE(reader);
            ASSERT_EQ(frames.size(), 8u);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                EXPECT_GE(psnr(frames[i], expected[i]), row.leastPsnr) << "frame " << i;
                if (repeat[i] && row.packetCopied) {
                    EXPECT_EQ(largestDifference(frames[i], frames[i - 1]), 0) << "frame " << i;
                }
            }
        }
    }
}

} // namespace
