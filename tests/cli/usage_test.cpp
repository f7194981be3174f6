#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

// A usage error prints the reason and the usage on stderr and exits 2; asking for help or the
// version is no error.
TEST(CliUsage, UsageErrorsExitWithTwoAndHelpWithZero)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        bool pointsToHelp;
    };
    const Row rows[] = {
        {"no subcommand", {}, 2, true},
        {"unknown subcommand", {"render"}, 2, true},
        {"unknown option", {"--frobnicate"}, 2, true},
        {"two subcommands", {"codecs", "codecs"}, 2, true},
        {"help", {"--help"}, 0, false},
        {"version", {"--version"}, 0, false},
    };
    for (const Row &row : rows) {
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.name;
        // A usage error says what is wrong and where the help is, in two lines.
        EXPECT_EQ(result.standardError.contains(u"--help' for the options."), row.pointsToHelp)
            << row.name;
        EXPECT_FALSE(result.standardError.contains(u"Usage:")) << row.name;
    }
    EXPECT_TRUE(runCli({"--help"}).standardOutput.contains(u"Subcommands:"));
}

// fx starts without the AVI module and the video libraries it links; the other commands need
// the module and say so when it is missing. A copy of the program alone has no module beside
// it.
TEST(CliModule, FxAndVersionRunWithoutTheVideoLibraries)
{
    TempFolder folder;
    const QString program = folder.file("pictoreel-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), program));
    ASSERT_TRUE(writePicture(solidPicture(8, 6, qRgb(10, 20, 30)), folder.file("in.bmp")));

    const CliResult fx = runProgram(
        program,
        {"fx", "brightness", "--slider", "50", folder.file("in.bmp"), folder.file("out.bmp")});
    EXPECT_EQ(fx.exitCode, 0) << fx.standardError.toStdString();
    // v + (255 - v) * 50 / 255 per channel.
    EXPECT_EQ(QImage(folder.file("out.bmp")).pixelColor(3, 2), QColor(58, 66, 74));

    // What the loader maps for the program, without running it.
    const CliResult loaded = runProgram(program, {"fx"}, {"LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_TRUE(loaded.standardOutput.contains(u"libQt6Gui"))
        << loaded.standardOutput.toStdString();
    EXPECT_FALSE(loaded.standardOutput.contains(u"libavcodec"));

    const CliResult version = runProgram(program, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.standardError.toStdString();
    EXPECT_EQ(version.standardOutput.trimmed(), u"pictoreel-cli 3.0");

    const CliResult codecs = runProgram(program, {"codecs"});
    EXPECT_EQ(codecs.exitCode, 1);
    EXPECT_TRUE(
        codecs.standardError.startsWith(u"pictoreel-cli: Unable to load the AVI commands: "))
        << codecs.standardError.toStdString();
}
