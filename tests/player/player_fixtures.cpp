#include "player_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstring>

bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList {"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool processEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::vector<std::uint8_t> readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

WavContents readWav(const QString &fileName)
{
    const std::vector<std::uint8_t> bytes = readBytes(fileName);
    WavContents contents;
    std::size_t offset = 12; // "RIFF", size, "WAVE"
    while (offset + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[offset + 4], 4);
        const auto begin = bytes.begin() + std::ptrdiff_t(offset + 8);
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - offset - 8);
        if (std::memcmp(&bytes[offset], "fmt ", 4) == 0)
            contents.format.assign(begin, begin + std::ptrdiff_t(available));
        else if (std::memcmp(&bytes[offset], "data", 4) == 0)
            contents.data.assign(begin, begin + std::ptrdiff_t(available));
        offset += 8 + size + (size & 1);
    }
    return contents;
}
