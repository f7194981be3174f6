#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace imaging {

// Whether the bytes start as a HEIF file does (HEIC, HEIF, AVIF): an ftyp box of a brand
// that libheif reads.
bool looksLikeHeif(const QByteArray &data);

// Every top-level picture of a HEIF file (HEIC, HEIF, AVIF) in the file's order, turned
// upright by the file's own rotation and mirroring, transparent pixels over black, in
// Format_RGB888. A picture of more than 2^28 pixels is refused before it is decoded; a cut
// or malformed file throws pictoreel::Error with libheif's message.
std::vector<QImage> decodeHeifPictures(const QByteArray &data);

// How many top-level pictures the file holds, from its boxes alone, without decoding any.
int heifPictureCount(const QByteArray &data);

// The EXIF block (a TIFF structure) of each top-level picture, in the same order; empty for
// a picture without one. Throws as decodeHeifPictures when the file cannot be opened.
std::vector<QByteArray> heifExifBlocks(const QByteArray &data);

} // namespace imaging
