#pragma once

#include "compose/show.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace compose {

// A transition as a show file gives it: its length in seconds or in frames.
struct FileTransition
{
    TransitionKind kind = TransitionKind::Cut;
    std::optional<double> seconds;
    std::optional<std::int32_t> frames;

    bool operator==(const FileTransition &) const = default;
};

// One picture of a show file.
struct FilePicture
{
    QString file; // as written in the file
    QString path; // the file, relative paths taken from the show file's folder
    std::optional<std::int32_t> frames;
    std::optional<double> seconds;
    std::optional<PictureMotion> motion;
    std::optional<FileTransition> transition; // to the next picture
    std::optional<PictureCaption> caption;

    bool operator==(const FilePicture &) const = default;
};

// A whole show as a JSON file holds it. Keys left out stay unset, so whoever opens the file
// keeps its own values for them.
struct ShowFile
{
    std::optional<std::int32_t> fps;
    std::optional<QSize> size;
    std::optional<QString> fit; // stretch, topleft, pad, pad-blur, crop
    std::optional<std::int32_t> bits;
    std::optional<QString> codec; // a compressor id of `pictoreel-cli codecs`
    std::optional<std::int32_t> quality; // 0 - 100
    std::optional<std::int32_t> keyframes;
    std::optional<std::int32_t> crf;
    std::optional<QString> preset;
    std::optional<QString> container; // avi, mp4, mov, mkv, webm
    std::optional<QStringList> sound; // sound files played one after another, paths as `path`
    std::optional<PictureMotion> motion; // every picture's, unless it sets its own
    std::optional<FileTransition> transition;
    std::optional<double> deflicker; // strength from 0 (off) to 1
    std::optional<QString> sort; // given, natural, taken: the pictures' order when it is made
    std::vector<FilePicture> pictures;

    // Said when the show is made: pictures found outside the show file's folder.
    QStringList notes;

    bool operator==(const ShowFile &other) const
    {
        return fps == other.fps && size == other.size && fit == other.fit && bits == other.bits
            && codec == other.codec && quality == other.quality && keyframes == other.keyframes
            && crf == other.crf && preset == other.preset && container == other.container
            && sound == other.sound && motion == other.motion && transition == other.transition
            && deflicker == other.deflicker && sort == other.sort && pictures == other.pictures;
    }
};

// Reads a show file. Throws pictoreel::Error naming the file and the key at fault: not JSON, an
// unknown key, a value of the wrong type or out of range, an unknown motion, transition or
// easing name, a rectangle without a positive size, a picture without a file, a caption
// without text or with a colour or position that is not one, an unknown sort.
ShowFile readShowFile(const QString &fileName);

// Writes the show as JSON, picture paths relative to the file's folder where they lie inside
// it. Throws pictoreel::Error when the file cannot be written.
void writeShowFile(const QString &fileName, const ShowFile &show);

// Puts the show's pictures in the order its sort names: natural by their paths, or taken by
// their photos' capture times (those without one after, in natural order). Given or unset
// leaves them as they are.
void orderShowPictures(ShowFile &show);

} // namespace compose
