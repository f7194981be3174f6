/*
 * Assembles BMP and TIFF files from plain descriptions, writing every number little-endian through
 * one helper. Both builders work out the size of what precedes the pixels first, because the
 * headers must state where the pixel data starts. Fields are written as given, without checks, so
 * a test can also describe a file that contradicts itself.
 */
#include "tests/imaging/picture_files.h"

#include <QFile>
#include <stdexcept>

namespace {

// Appends the lowest size bytes of value, least significant first; size is at most 4. Negative
// numbers cast to unsigned come out in two's complement, which is how a top-down height is stored.
void putLe(QByteArray &bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray buildBmp(const BmpFixture &f)
{
    QByteArray info;
    putLe(info, static_cast<std::uint32_t>(f.headerSize), 4);
    // The 12-byte header has 16-bit dimensions and ends after the bit depth, so compression and
    // masks are ignored for it.
    if (f.headerSize == 12) {
        putLe(info, static_cast<std::uint32_t>(f.width), 2);
        putLe(info, static_cast<std::uint32_t>(f.height), 2);
        putLe(info, 1, 2);
        putLe(info, static_cast<std::uint32_t>(f.bits), 2);
    } else {
        putLe(info, static_cast<std::uint32_t>(f.width), 4);
        putLe(info, static_cast<std::uint32_t>(f.height), 4);
        putLe(info, 1, 2);
        putLe(info, static_cast<std::uint32_t>(f.bits), 2);
        putLe(info, f.compression, 4);
        putLe(info, static_cast<std::uint32_t>(f.pixels.size()), 4);
        putLe(info, 2835, 4);
        putLe(info, 2835, 4);
        putLe(info, static_cast<std::uint32_t>(f.palette.size()), 4);
        putLe(info, 0, 4);
        for (std::uint32_t mask : f.masks)
            putLe(info, mask, 4);
        // The fields above fill exactly 40 bytes. Masks then either follow a 40-byte header as
        // extra bytes or count as part of a larger one: a 124-byte header with four masks is at 56
        // here and gets 68 zeros.
        while (info.size()
               < f.headerSize + (f.headerSize == 40 ? 4 * qsizetype(f.masks.size()) : 0))
            info.append('\0');
    }
    QByteArray table;
    for (std::uint32_t colour : f.palette) {
        putLe(table, colour & 0xff, 1);
        putLe(table, (colour >> 8) & 0xff, 1);
        putLe(table, (colour >> 16) & 0xff, 1);
        if (f.headerSize != 12)
            putLe(table, 0, 1);
    }
    // The file header takes 14 bytes, so a 40-byte header with five four-byte colours puts the
    // pixels at 14 + 40 + 20 = 74.
    const auto offset = static_cast<std::uint32_t>(14 + info.size() + table.size());
    QByteArray file("BM");
    putLe(file, offset + static_cast<std::uint32_t>(f.pixels.size()), 4);
    putLe(file, 0, 4);
    putLe(file, offset, 4);
    return file + info + table + f.pixels;
}

QByteArray bmpRow(std::initializer_list<int> bytes)
{
    QByteArray row;
    for (int b : bytes)
        row.append(static_cast<char>(b));
    // Three 24-bit pixels are 9 bytes and grow to 12; an empty row stays empty.
    while (row.size() % 4)
        row.append('\0');
    return row;
}

QByteArray buildTiff(const TiffFixture &f)
{
    const int bytesPerSample = f.bits / 8;
    const int sampleCount = f.width * f.height * f.samples;
    QByteArray pixels;
    // The values are cycled, so one value fills the whole picture. The list must not be empty when
    // there are samples to write.
    for (int i = 0; i < sampleCount; ++i)
        putLe(pixels, f.values[size_t(i) % f.values.size()], bytesPerSample);
    const int entries = f.extraSamples >= 0 ? 10 : 9;
    const std::uint32_t directory = 8;
    // The bits-per-sample array follows the directory: with 9 entries it lies at 8 + 2 + 108 + 4 =
    // 122, and three samples put the pixels at 128.
    const std::uint32_t bitsArray = directory + 2 + entries * 12 + 4;
    const std::uint32_t data = bitsArray + 2 * f.samples;
    auto entry = [](QByteArray &out, int tag, int type, std::uint32_t count, std::uint32_t value) {
        putLe(out, tag, 2);
        putLe(out, type, 2);
        putLe(out, count, 4);
        putLe(out, value, 4);
    };
    QByteArray tiff("II*\0", 4);
    putLe(tiff, directory, 4);
    putLe(tiff, entries, 2);
    entry(tiff, 256, 3, 1, f.width);
    entry(tiff, 257, 3, 1, f.height);
    // Two 16-bit numbers fit in the entry's value field, more need an offset. Two samples of 8
    // bits are packed as 0x00080008.
    if (f.samples > 2)
        entry(tiff, 258, 3, f.samples, bitsArray);
    else
        entry(tiff, 258, 3, f.samples, f.bits | (f.samples == 2 ? f.bits << 16 : 0));
    entry(tiff, 259, 3, 1, 1);
    entry(tiff, 262, 3, 1, f.photometric);
    entry(tiff, 273, 4, 1, data);
    entry(tiff, 277, 3, 1, f.samples);
    entry(tiff, 278, 3, 1, f.height);
    entry(tiff, 279, 4, 1, std::uint32_t(pixels.size()));
    if (f.extraSamples >= 0)
        entry(tiff, 338, 3, 1, f.extraSamples);
    putLe(tiff, 0, 4);
    // Written even when the entry holds the values inline, because the data offset counts these
    // bytes in every case.
    for (int i = 0; i < f.samples; ++i)
        putLe(tiff, f.bits, 2);
    return tiff + pixels;
}
