#include "tests/cli/run_cli.h"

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
        bool usageOnStderr;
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
        EXPECT_EQ(result.standardError.contains(u"Usage:"), row.usageOnStderr) << row.name;
    }
    EXPECT_TRUE(runCli({"--help"}).standardOutput.contains(u"Subcommands:"));
}
