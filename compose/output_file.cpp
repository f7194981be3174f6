/*
 * Wraps a StreamingSave so that its result codes become exceptions. The constructor opens the
 * save, writeFrame is called for each frame in order, and finish() completes it; all three send a
 * nonzero result to fail(), which picks the wording and throws.
 */
#include "compose/output_file.h"

#include "imaging/error.h"

#include <QFile>

namespace compose {
namespace {

QString saveFailureReason(vfw::HRESULT result)
{
    switch (result) {
    case vfw::AVIERR_FILEOPEN:
        return QStringLiteral("the file could not be created");
    case vfw::AVIERR_FILEWRITE:
        return QStringLiteral("a disk error occurred while writing it");
    case vfw::AVIERR_FILEREAD:
        return QStringLiteral("a disk error occurred while reading the streams");
    case vfw::AVIERR_MEMORY:
        return QStringLiteral("there is not enough memory");
    case vfw::AVIERR_NOCOMPRESSOR:
        return QStringLiteral("the chosen compressor is not available");
    case vfw::AVIERR_COMPRESSOR:
    case vfw::AVIERR_CANTCOMPRESS:
        return QStringLiteral("the chosen compressor could not compress the video");
    default:
        // Codes without a text of their own are shown in hexadecimal, padded to eight digits: 5
        // reads 0x00000005.
        return QStringLiteral("error code 0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
    }
}

} // namespace

OutputFile::OutputFile(const QString &OutputFileName, const vfw::AVISTREAMINFO &videoInfo,
                       const std::vector<std::uint8_t> &frameFormat,
                       const vfw::AVICOMPRESSOPTIONS *options, vfw::PAVISTREAM sound)
    : OutputFileName(OutputFileName)
{
    // Success is zero, so the condition holds only for an error. The encoded name is a temporary
    // that lives until open() returns.
    if (const vfw::HRESULT result
        = vfw::StreamingSave::open(QFile::encodeName(OutputFileName).toStdString(), videoInfo,
                                   frameFormat, options, sound, save))
        fail(result);
}

void OutputFile::writeFrame(const vfw::PackedDib &frame, bool sameAsBefore)
{
    // Needs the save made by the constructor; a constructor that threw leaves no object to call
    // this on.
    if (const vfw::HRESULT result = save->writeFrame(frame, sameAsBefore))
        fail(result);
}

void OutputFile::finish()
{
    if (const vfw::HRESULT result = save->finish())
        fail(result);
}

void OutputFile::fail(vfw::HRESULT result) const
{
    // The save may still be null when opening failed, hence the test before asking it. Running out
    // of space takes precedence over the code, which would give a less exact reason.
    const QString reason = save && save->outOfSpace()
        ? QStringLiteral("the disk is full or the file may grow no larger")
        : saveFailureReason(result);
    throw pictoreel::Error(QStringLiteral("Unable to save the AVI file %1: %2")
                               .arg(OutputFileName, reason)
                               .toStdString());
}

} // namespace compose
