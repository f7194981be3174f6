#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

// Photo files as cameras and phones write them: HEIF through libheif's own encoders, EXIF
// blocks byte by byte.

struct HeifPictureToWrite
{
    QImage picture;
    int orientation = 1; // EXIF numbering; written as the file's rotation and mirroring
    QByteArray exif; // a TIFF structure, or nothing
};

enum class HeifCodec { Hevc, Av1 };

// A HEIC (Hevc) or AVIF (Av1) file of the pictures, in order, at high quality.
QByteArray encodeHeif(const std::vector<HeifPictureToWrite> &pictures, HeifCodec codec);

// The capture-time fields of an EXIF block; an unset field is left out. Each is written as
// an ASCII tag of exactly the text given.
struct CaptureFields
{
    std::optional<std::string> dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS"
    std::optional<std::string> subSecTimeOriginal;
    std::optional<std::string> offsetTimeOriginal; // "+HH:MM"
    bool bigEndian = false;
};

// A TIFF structure: a first directory pointing to an EXIF directory holding the fields.
QByteArray exifTiff(const CaptureFields &fields);

// The JPEG with an APP1 EXIF block holding the TIFF structure, right after its start marker.
QByteArray jpegWithExif(const QByteArray &jpeg, const QByteArray &tiff);
