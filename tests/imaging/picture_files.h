#pragma once

#include "tests/support/test_files.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Builds picture files byte by byte, so the readers are checked against the file formats
// rather than against our own writers.

struct BmpFixture
{
    int width = 0;
    int height = 0; // negative for top-down rows
    int bits = 24;
    std::uint32_t compression = 0;
    int headerSize = 40;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB, written as blue, green, red, 0
    std::vector<std::uint32_t> masks; // written after a 40-byte header, or inside a larger one
    QByteArray pixels; // the pixel data exactly as stored
};

QByteArray buildBmp(const BmpFixture &fixture);

// Bytes of one BMP row padded to 4.
QByteArray bmpRow(std::initializer_list<int> bytes);

struct TiffFixture
{
    int width = 0;
    int height = 0;
    int bits = 8;
    int samples = 3;
    int photometric = 2; // 1 grey, 2 RGB, 5 CMYK
    int extraSamples = -1; // the ExtraSamples value (1 associated, 2 unassociated alpha); -1: none
    std::vector<std::uint32_t> values; // every sample in order; repeated when shorter
};

// An uncompressed one-strip little-endian TIFF.
QByteArray buildTiff(const TiffFixture &fixture);
