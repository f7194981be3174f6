#pragma once

#include <QString>
#include <QStringList>

struct CliResult
{
    int exitCode = -1; // -1 when the program crashed or did not end
    QString standardOutput;
    QString standardError;
};

// Runs the built pictoreel-cli with the arguments and waits for it to end.
CliResult runCli(const QStringList &arguments);

// The same for a copy of the program elsewhere, with extra environment variables.
CliResult runProgram(const QString &program, const QStringList &arguments,
                     const QStringList &environment = {});

// Runs the built pictoreel-cli as runCli does, and gives the most memory it held at once
// (its peak resident size, in KiB) in peakKilobytes.
CliResult runCliMeasuringMemory(const QStringList &arguments, long &peakKilobytes);
