/*
 * Passes the two editable streams to AVISaveV in a single blocking call, then sorts the outcome by
 * how it arrives. An exception thrown during the call ends here as a message, so the caller
 * carries on as after a success; a returned error code is put into words and thrown.
 */
#include "compose/final_save.h"

#include "imaging/error.h"

#include <QFile>
#include <exception>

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
        // The cast prints a negative result as its 32-bit pattern, so -1 reads 0xffffffff, and the
        // width of 8 pads smaller codes with zeros.
        return QStringLiteral("error code 0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
    }
}

} // namespace

void saveOutputFile(const QString &OutputFileName, int streamCount, ComposeState &state,
                    ComposeHost &host)
{
    // Borrowed pointers: the state keeps ownership. With a streamCount of 1 the sound entry is not
    // part of the save.
    vfw::PAVISTREAM streams[] = {state.EditVideoStream.get(), state.EditAudioStream.get()};
    // Entry 1 stays empty: the sound is copied unchanged.
    vfw::AVICOMPRESSOPTIONS *SaveOptionsList[] = {state.CompressOptionsRef, nullptr};

    vfw::HRESULT saved = vfw::AVIERR_OK;
    try {
        saved = vfw::AVISaveV(QFile::encodeName(OutputFileName).constData(), nullptr, nullptr,
                              streamCount, streams, SaveOptionsList);
    } catch (const std::exception &error) {
        host.showMessage(QString::fromStdString(error.what()));
        return;
    }
    if (saved != vfw::AVIERR_OK)
        throw pictoreel::Error(QStringLiteral("Unable to save the AVI file %1: %2")
                                   .arg(OutputFileName, saveFailureReason(saved))
                                   .toStdString());
}

} // namespace compose
