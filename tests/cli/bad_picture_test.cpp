#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

// Files found by the fuzzer that claim far more pixels than their few bytes hold. Each is
// refused with its size and the limit, exits 1, writes nothing, and the run stays small:
// reading them in full took 1.8 GB and 800 MB.
TEST(BadPictures, DecompressionBombsAreRefusedInLittleMemory)
{
    const QString findings
        = QStringLiteral(PICTOREEL_SOURCE_DIR "/tests/imaging/fuzz-regressions/");
    const struct
    {
        const char *input;
        const char *command;
        const char *reason;
    } cases[] = {
        {"jpeg-arithmetic-bomb.jpg", "fx",
         "the JPEG picture of 10752x18761 pixels is too large: the limit is 178956970 pixels"},
        {"jpeg-arithmetic-bomb.jpg", "compose", "the JPEG picture of 10752x18761 pixels"},
        {"bmp-rle-tall-bomb.bmp", "fx",
         "the bitmap of 1x201336064 pixels is too large: the limit is 178956970 pixels"},
        {"bmp-rle-tall-bomb.bmp", "compose", "the bitmap of 1x201336064 pixels"},
        {"webp-canvas-12x16580357.webp", "fx",
         "the WebP picture of 12x16580357 pixels is too large: the limit is 178956970 pixels"},
    };
    // Well above what the program needs to start (about 20 MB, more under the sanitizers),
    // far below the picture that the header claims.
    constexpr long mostKilobytes = 150 * 1024;
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.command);
        const QString input = findings + QLatin1String(c.input);
        const bool fx = QLatin1String(c.command) == u"fx";
        const QString output
            = folder.file(fx ? QStringLiteral("out.bmp") : QStringLiteral("out.avi"));
        const QStringList arguments = fx ? QStringList {"fx", "contrast", input, output}
                                         : QStringList {"compose", "-o", output, input};
        long peak = 0;
        const CliResult result = runCliMeasuringMemory(arguments, peak);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.standardError.toStdString(), HasSubstr(c.reason));
        EXPECT_THAT(result.standardError.toStdString(), HasSubstr(c.input));
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, mostKilobytes);
        EXPECT_FALSE(QFile::exists(output));
    }
}
