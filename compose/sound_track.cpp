/*
 * Opens a sound file, takes its first stream and wraps that in an editable one for the caller.
 * Each raw pointer goes into a handle as soon as its call succeeds, so a later throw still
 * releases it.
 */
#include "compose/sound_track.h"

#include "imaging/error.h"
#include "vfw/result_text.h"

#include <QFile>

namespace compose {
StreamHandle OpenSoundTrack(const QString &WaveFileName)
{
    vfw::PAVIFILE openedFile = nullptr;
    const vfw::HRESULT opened = vfw::AVIFileOpen(
        &openedFile, QFile::encodeName(WaveFileName).constData(), vfw::OF_READ, nullptr);
    if (opened != vfw::AVIERR_OK)
        throw pictoreel::Error(vfw::resultText(opened, vfw::FailedStep::OpenSound));
    const FileHandle soundFile(openedFile);

    vfw::PAVISTREAM firstStream = nullptr;
    // The type 0 accepts any kind of stream, and the last 0 selects the first.
    if (vfw::AVIFileGetStream(soundFile.get(), &firstStream, 0, 0) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to get the audio stream");
    // Declared after soundFile, so released before it.
    const StreamHandle soundStream(firstStream);

    vfw::PAVISTREAM editable = nullptr;
    if (vfw::CreateEditableStream(&editable, soundStream.get()) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to create the editable audio stream");
    // Ownership passes to the caller.
    return StreamHandle(editable);
}

} // namespace compose
