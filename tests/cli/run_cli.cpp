/*
 * Starts a program, waits up to 60 seconds for it to end and hands back its exit code and both
 * outputs as a CliResult. The ordinary path goes through QProcess, with runCli filling in the path
 * of the built program. The measuring path spawns the child itself, sends its output to temporary
 * files and polls until it ends. Failing to finish is recorded as a test failure in both.
 */
#include "tests/cli/run_cli.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

CliResult runCli(const QStringList &arguments)
{
    return runProgram(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), arguments);
}

CliResult runProgram(const QString &program, const QStringList &arguments,
                     const QStringList &environment)
{
    QProcess process;
    process.setEnvironment(QProcess::systemEnvironment() + environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // A crashed program has no meaningful exit code, so -1 stands for it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

CliResult runCliMeasuringMemory(const QStringList &arguments, long &peakKilobytes)
{
    // wait4 gives the resource use of this one child, which QProcess does not expose.
    QTemporaryDir folder;
    const QByteArray out = QFile::encodeName(folder.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(folder.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Files take the output instead of pipes because the parent reads nothing until the child has
    // ended, and a full pipe would block the child for good.
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT, 0600);
    std::vector<QByteArray> words {QByteArrayLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli")};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // argv points into the bytes held by words, so words must stay alive and unchanged until the
    // child is spawned.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The caller sees -1 if the program cannot be started or runs out of time.
    peakKilobytes = -1;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return {};
    }
    int status = 0;
    rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, wait4 gives 0 while the child still runs and its process id once it has ended.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "pictoreel-cli did not end within 60 s";
            kill(child, SIGKILL);
            // The killed child is waited for, so it does not remain as a zombie.
            wait4(child, &status, 0, &usage);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    peakKilobytes = usage.ru_maxrss;
    const auto text = [](const QByteArray &path) {
        QFile file(QFile::decodeName(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
}
