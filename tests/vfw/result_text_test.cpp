/*
 * Checks the sentences that resultText builds from a result code and the step that failed. One
 * test sweeps codes and steps for raw numbers in the text, one pins down how a noted library
 * detail is appended and used up, and the last drives StreamingSave into a real failure and reads
 * the reason it left behind. A noted detail is state that outlives the call that noted it, so
 * resultText has to be asked right after the failure it describes.
 */
#include "tests/support/temp_folder.h"
#include "vfw/failure_detail.h"
#include "vfw/result_text.h"
#include "vfw/streaming_save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

using namespace vfw;
using testing::HasSubstr;
using testing::StartsWith;

// Whatever code a failed call gives, the message says in words what failed, never the code.
TEST(ResultText, EveryCodeAtEveryStepIsSaidInWords)
{
    const HRESULT codes[] = {
        AVIERR_UNSUPPORTED,  AVIERR_BADFORMAT, AVIERR_MEMORY,   AVIERR_INTERNAL,
        AVIERR_BADFLAGS,     AVIERR_BADPARAM,  AVIERR_BADSIZE,  AVIERR_BADHANDLE,
        AVIERR_FILEREAD,     AVIERR_FILEWRITE, AVIERR_FILEOPEN, AVIERR_COMPRESSOR,
        AVIERR_NOCOMPRESSOR, AVIERR_READONLY,  AVIERR_NODATA,   AVIERR_BUFFERTOOSMALL,
        AVIERR_CANTCOMPRESS, AVIERR_USERABORT, AVIERR_ERROR,    REGDB_E_CLASSNOTREG,
        makeAviErr(150), // a code nobody gives words to
    };
    for (const FailedStep step :
         {FailedStep::OpenSound, FailedStep::Save, FailedStep::OpenForReading})
        for (const HRESULT code : codes) {
            const std::string text = resultText(code, step);
            SCOPED_TRACE(text);
            // More than ten characters rules out an empty or token answer; the two searches below
            // catch a number or the word "code" slipping into the text.
            EXPECT_GT(text.size(), 10u);
            EXPECT_EQ(text.find("0x"), std::string::npos);
            EXPECT_EQ(text.find("code"), std::string::npos);
        }
    EXPECT_EQ(resultText(AVIERR_BADFORMAT, FailedStep::Save),
              "a frame or the sound is in a form that an AVI file cannot hold");
    EXPECT_EQ(resultText(makeAviErr(150), FailedStep::Save),
              "an unexpected error occurred while writing it");
}

TEST(ResultText, TheLibrarysWordsFollowTheMessageOnce)
{
    noteFailureDetail("the encoder mpeg4 failed while compressing: Invalid argument");
    EXPECT_EQ(resultText(AVIERR_COMPRESSOR, FailedStep::Save),
              "the chosen compressor could not compress the video: the encoder mpeg4 failed "
              "while compressing: Invalid argument");
    // The first call used up the detail, so the same code and step now give the bare sentence.
    EXPECT_EQ(resultText(AVIERR_COMPRESSOR, FailedStep::Save),
              "the chosen compressor could not compress the video");
}

// MPEG-4 Part 2 takes no side over 8191: FFmpeg refuses to open it, and says why.
TEST(ResultText, AnEncoderThatWillNotStartGivesFfmpegsReason)
{
    TempFolder folder;
    AVISTREAMINFO info {};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 25;
    BITMAPINFOHEADER header;
    header.biWidth = 8192;
    header.biHeight = 16;
    header.biBitCount = 24;
    // The format block is the header alone, because 24-bit pixels need no colour table.
    std::vector<std::uint8_t> format(sizeof header);
    std::memcpy(format.data(), &header, sizeof header);
    AVICOMPRESSOPTIONS options {};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = mmioFOURCC('F', 'M', 'P', '4');
    options.dwFlags = AVICOMPRESSF_VALID;
    std::unique_ptr<StreamingSave> save;
    const std::string output = folder.fileStd("wide.avi");
    const HRESULT result = StreamingSave::open(output, info, format, &options, nullptr, save);
    ASSERT_EQ(result, AVIERR_COMPRESSOR);
    const std::string text = resultText(result, FailedStep::Save);
    EXPECT_THAT(text,
                StartsWith("the chosen compressor could not compress the video: MPEG-4 "
                           "Part 2 would not start for frames of 8192 x 16: "));
    // The last ": " takes two characters itself, so a tail longer than four leaves at least three
    // characters of reason.
    EXPECT_GT(text.size() - text.rfind(": "), 4u) << "FFmpeg's words follow";
    // A save that could not start must leave nothing at the output path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
}
