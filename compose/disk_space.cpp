#include "compose/disk_space.h"

#include "imaging/error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <filesystem>

namespace compose {
namespace {

// Chunk header, pad byte and the entries of both indexes, rounded up.
constexpr std::uint64_t perChunkBytes = 40;
// Headers, super indexes and the sound's chunks of one second each for a long film.
constexpr std::uint64_t headerBytes = 1 << 20;

QString sizeText(std::uint64_t bytes)
{
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

} // namespace

std::uint64_t uncompressedOutputBytes(std::int64_t frameCount, std::uint64_t imageBytes,
                                      std::uint64_t soundBytes)
{
    return headerBytes + std::uint64_t(frameCount) * (imageBytes + perChunkBytes) + soundBytes
        + soundBytes / 1000;
}

void checkFreeSpace(const QString &OutputFileName, std::uint64_t needed)
{
    const QString folder = QFileInfo(OutputFileName).absolutePath();
    std::error_code failed;
    const std::filesystem::space_info space
        = std::filesystem::space(QFile::encodeName(folder).toStdString(), failed);
    if (failed || needed <= space.available)
        return;
    throw pictoreel::Error(QStringLiteral("There is not enough free space for the AVI file %1: "
                                          "it needs %2 and %3 are free")
                               .arg(OutputFileName, sizeText(needed), sizeText(space.available))
                               .toStdString());
}

} // namespace compose
