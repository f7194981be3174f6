/*
 * Writes test bitmaps field by field and moves raw bytes to and from disk. buildBmp assembles the
 * info header, then the colour table, and only then the file header, which needs the sizes of
 * both.
 */
#include "tests/imaging/picture_files.h"

#include <QFile>
#include <stdexcept>

namespace {

// Bytes above the given size are dropped. A negative height arrives converted to unsigned, so -2
// is written as FE FF FF FF.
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
    // The 12-byte header has 16-bit sizes and no compression or colour count fields.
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
        // Masks follow a 40-byte header but count as part of a larger one. Three masks after 40
        // bytes give 52; with a 124-byte header the rest is filled with zeros up to 124.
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
    // The pixels start after the 14-byte file header, info header and table: 14 + 40 + 5 * 4 = 74
    // for five colours.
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
    while (row.size() % 4)
        row.append('\0');
    return row;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write also throws, so no test runs on a truncated file by accident.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a test file");
    return file.readAll();
}
