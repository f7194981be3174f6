/*
 * Holds the size rules of frameSizeProblem against what the encoders do, then checks the wording
 * of its refusals. The first test writes an uncompressed source for each size, compresses it with
 * each codec that availableCompressors lists and probes the results. The second calls the rule
 * alone and encodes nothing.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"
#include "vfw/codecs.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vfw;
using namespace vfwtest;

// Each rule is what the encoder really does: a size the rule allows encodes and ffprobe reads
// it back at that size; a size it refuses makes the encoder fail.
TEST(CodecRules, EveryCompressorAtAnOddAnEvenAndAMultipleOfFourSize)
{
    const struct
    {
        int width, height;
        // Ids of the codecs that must fail at this size; a codec not named here must encode it. So
        // 34 x 18, even but no multiple of 4, passes h264 and stops cinepak and msvideo1.
        std::vector<std::string> refusedBy;
    } sizes[] = {
        {33, 17, {"h264", "cinepak", "msvideo1"}},
        {34, 18, {"cinepak", "msvideo1"}},
        {32, 16, {}},
    };
    TempFolder folder;
    for (const auto &size : sizes) {
        const std::string source = folder.fileStd(QStringLiteral("source%1.avi").arg(size.width));
        writeUncompressed(source, makeGradient(size.width, size.height, 2), 1, 10);
        for (const CodecInfo &codec : availableCompressors()) {
            SCOPED_TRACE(codec.id + " at " + std::to_string(size.width) + " x "
                         + std::to_string(size.height));
            const bool refused
                = std::count(size.refusedBy.begin(), size.refusedBy.end(), codec.id) > 0;
            // The answer has to be the same at each of these bit depths.
            for (const int bits : {1, 4, 8, 24})
                EXPECT_EQ(frameSizeProblem(codec, size.width, size.height, bits).has_value(),
                          refused);

            const std::string output = folder.fileStd(
                QStringLiteral("%1_%2.avi").arg(QString::fromStdString(codec.id)).arg(size.width));
            AVICOMPRESSOPTIONS options;
            options.fccType = streamtypeVIDEO;
            options.fccHandler = codec.fourcc;
            options.dwFlags = AVICOMPRESSF_VALID;
            AVICOMPRESSOPTIONS *list[] = {&options};
            // The array below holds a bare pointer, so this owner has to outlive the AVISaveV
            // call.
            StreamPtr video = editableVideo(source);
            PAVISTREAM streams[] = {video.get()};
            const HRESULT saved = AVISaveV(output.c_str(), nullptr, nullptr, 1, streams, list);
            if (refused) {
                // Any error code will do, and there is no output to probe.
                EXPECT_NE(saved, AVIERR_OK);
                continue;
            }
            ASSERT_EQ(saved, AVIERR_OK);
            // The final 2 is the number of frames made for the source, so a dropped or repeated
            // frame fails too.
            EXPECT_EQ(probe(output, "v:0", "width,height,nb_read_frames"),
                      std::to_string(size.width) + "," + std::to_string(size.height) + ",2");
        }
    }
}

TEST(CodecRules, RefusalNamesTheRuleAndTheNearestSizes)
{
    // A lambda that returns a value cannot use ASSERT_NE, so an unknown id is reported and yields
    // an empty text, which matches no expected answer.
    auto problem = [](const char *id, int width, int height) {
        const CodecInfo *codec = findCompressor(id);
        EXPECT_NE(codec, nullptr) << id;
        return codec ? frameSizeProblem(*codec, width, height, 24).value_or("none") : "";
    };
    EXPECT_EQ(problem("h264", 321, 241),
              "H.264 needs an even width and height: 321 x 241 cannot be used; 320 x 240 or "
              "322 x 242 can.");
    // A side that already fits stays as it is in both suggestions: 320 is kept while 241 becomes
    // 240 or 242.
    EXPECT_EQ(problem("h264", 320, 241),
              "H.264 needs an even width and height: 320 x 241 cannot be used; 320 x 240 or "
              "320 x 242 can.");
    // Rounding 1 down would give 0, so only the larger size is offered.
    EXPECT_EQ(problem("h264", 1, 1),
              "H.264 needs an even width and height: 1 x 1 cannot be used; 2 x 2 can.");
    EXPECT_EQ(problem("cinepak", 322, 242),
              "Cinepak needs a width and height that are multiples of 4: 322 x 242 cannot be "
              "used; 320 x 240 or 324 x 244 can.");
    EXPECT_EQ(problem("msvideo1", 320, 240), "none");
    EXPECT_EQ(problem("mpeg4", 9000, 100),
              "MPEG-4 Part 2 needs a width and height of at most 8191: 9000 x 100 cannot be "
              "used; 8191 x 100 can.");
    EXPECT_EQ(problem("raw", 1, 1), "none");
    // Both sides are within 65536, but the area of 172032000 pixels is over the limit. The 8192 x
    // 4608 below is exactly 37748736, which is still allowed.
    EXPECT_EQ(problem("raw", 10752, 16000),
              "A frame of 10752 x 16000 pixels is larger than a video frame can be: at most "
              "37748736 pixels (as 8192 x 4608) and 65536 on a side.");
    EXPECT_EQ(problem("raw", 8192, 4608), "none");
    // A size of 0 or less is for the writer to refuse.
    EXPECT_EQ(problem("h264", 0, 241), "none");
}
