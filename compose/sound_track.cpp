#include "compose/sound_track.h"

#include "imaging/error.h"

#include <QFile>

namespace compose {
namespace {

QString soundOpenMessage(vfw::HRESULT result)
{
    switch (result) {
    case vfw::REGDB_E_CLASSNOTREG:
        return QStringLiteral("According to the registry, the type of audio file specified in "
                              "AVIFileOpen does not have a handler to process it.");
    case vfw::AVIERR_BADFORMAT:
        return QStringLiteral("The file could not be read, indicating a corrupt file or an "
                              "unrecognized format.");
    case vfw::AVIERR_MEMORY:
        return QStringLiteral("The file could not be opened because of insufficient memory.");
    case vfw::AVIERR_FILEREAD:
        return QStringLiteral("A disk error occurred while reading the audio file.");
    case vfw::AVIERR_FILEOPEN:
        return QStringLiteral("A disk error occurred while opening the audio file.");
    default:
        return QStringLiteral("Unknown error opening audio file");
    }
}

} // namespace

StreamHandle OpenSoundTrack(const QString &WaveFileName)
{
    vfw::PAVIFILE openedFile = nullptr;
    const vfw::HRESULT opened = vfw::AVIFileOpen(
        &openedFile, QFile::encodeName(WaveFileName).constData(), vfw::OF_READ, nullptr);
    if (opened != vfw::AVIERR_OK)
        throw pictoreel::Error(soundOpenMessage(opened).toStdString());
    const FileHandle soundFile(openedFile);

    vfw::PAVISTREAM firstStream = nullptr;
    if (vfw::AVIFileGetStream(soundFile.get(), &firstStream, 0, 0) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to get the audio stream");
    // Declared after soundFile, so released before it.
    const StreamHandle soundStream(firstStream);

    vfw::PAVISTREAM editable = nullptr;
    if (vfw::CreateEditableStream(&editable, soundStream.get()) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to create the editable audio stream");
    return StreamHandle(editable);
}

} // namespace compose
