/*
 * Starts a program with QProcess, waits up to a minute for it and returns its exit code and both
 * outputs as text.
 */
#include "tests/cli/run_cli.h"

#include <QProcess>
#include <gtest/gtest.h>

CliResult runCli(const QStringList &arguments)
{
    return runProgram(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), arguments);
}

CliResult runProgram(const QString &program, const QStringList &arguments,
                     const QStringList &environment)
{
    QProcess process;
    // setEnvironment replaces the whole environment, so the system's variables are passed along
    // with the extra ones.
    process.setEnvironment(QProcess::systemEnvironment() + environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
