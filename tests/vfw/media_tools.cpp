/*
 * Makes test videos with known pixels, writes them as uncompressed AVI files through the AVIFile
 * calls, and brings frames from different sources into one form: BGR, three bytes a pixel, rows
 * from the top without padding. dibToBgr converts packed DIBs to it, generated frames included,
 * and ffmpegFrames has ffmpeg deliver it directly, so the results compare byte for byte. ffmpeg
 * and ffprobe run through one shell helper and must be found on the path. Handles go into owning
 * pointers, which release them.
 */
#include "tests/vfw/media_tools.h"

#include "imaging/dib_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace vfwtest {

// The result code is dropped: a failed open shows as an empty pointer, which the caller has to
// check.
FilePtr openFile(const std::string &path, unsigned mode)
{
    vfw::PAVIFILE file = nullptr;
    vfw::AVIFileOpen(&file, path.c_str(), mode, nullptr);
    return FilePtr(file);
}

StreamPtr getStream(vfw::PAVIFILE file, vfw::FOURCC type, long index)
{
    vfw::PAVISTREAM stream = nullptr;
    vfw::AVIFileGetStream(file, &stream, type, index);
    return StreamPtr(stream);
}

// The file and the source stream are released on return, so the editable stream must itself keep
// alive what it reads from. Errors use EXPECT because gtest's ASSERT needs a function that returns
// void.
StreamPtr editableVideo(const std::string &path)
{
    FilePtr file = openFile(path);
    EXPECT_TRUE(file);
    StreamPtr stream = getStream(file.get(), vfw::streamtypeVIDEO);
    vfw::PAVISTREAM editable = nullptr;
    EXPECT_EQ(vfw::CreateEditableStream(&editable, stream.get()), vfw::AVIERR_OK);
    return StreamPtr(editable);
}

// Frames are stored as an uncompressed DIB of positive height, so row 0 of the loop is the bottom
// row of the picture.
PatternVideo makePattern(int width, int height, int bits, int frameCount)
{
    PatternVideo video;
    video.width = width;
    video.height = height;
    video.bits = bits;
    if (bits <= 8) {
        // The factors are odd, so modulo 256 no two entries share a value in any of the three
        // channels, and a wrong index shows as a wrong colour.
        for (int i = 0; i < (1 << bits); ++i)
            video.palette.push_back(
                {std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 73 + 5), 0});
    }
    const std::size_t stride = imaging::dibStride(width, bits);
    for (int f = 0; f < frameCount; ++f) {
        std::vector<std::uint8_t> pixels(stride * std::size_t(height), 0);
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = pixels.data() + std::size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                const unsigned value = unsigned(x * 3 + y * 7 + f * 5 + (x * y) % 13);
                if (bits <= 8) {
                    const unsigned index = value % (1u << bits);
                    const int bit = x * bits;
                    // The leftmost pixel takes the highest bits of a byte. With 4 bits, x = 3
                    // starts at bit 12: byte 1, shifted by 0, the low half. The OR relies on the
                    // row having been zeroed.
                    row[bit / 8] |= std::uint8_t(index << (8 - bits - bit % 8));
                } else if (bits == 16) {
                    // A 16-bit pixel holds five bits a channel, so the top bit is kept clear.
                    const std::uint16_t pixel = std::uint16_t(value * 2654435761u) & 0x7FFF;
                    std::memcpy(row + 2 * x, &pixel, 2);
                } else {
                    const int bytes = bits / 8;
                    row[bytes * x] = std::uint8_t(value * 3);
                    row[bytes * x + 1] = std::uint8_t(y * 9 + f);
                    row[bytes * x + 2] = std::uint8_t(x * 5 + f * 7);
                    if (bytes == 4)
                        row[bytes * x + 3] = 0;
                }
            }
        }
        video.frames.push_back(std::move(pixels));
    }
    return video;
}

// A smooth picture that shifts a little with each frame, in contrast to makePattern's abrupt
// changes from pixel to pixel.
PatternVideo makeGradient(int width, int height, int frameCount)
{
    PatternVideo video;
    video.width = width;
    video.height = height;
    video.bits = 24;
    const std::size_t stride = imaging::dibStride(width, 24);
    for (int f = 0; f < frameCount; ++f) {
        std::vector<std::uint8_t> pixels(stride * std::size_t(height), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t *pixel = pixels.data() + std::size_t(y) * stride + 3 * std::size_t(x);
                pixel[0] = std::uint8_t(40 + x + f * 3);
                pixel[1] = std::uint8_t(60 + y * 2);
                // Stays between 68 and 188, so this channel never wraps; the other two wrap once
                // they pass 255 in large pictures or long videos.
                pixel[2] = std::uint8_t(128 + 60 * std::sin((x + y + f * 2) / 20.0));
            }
        }
        video.frames.push_back(std::move(pixels));
    }
    return video;
}

// Gives the frames end to end as ffmpegFrames does. Every frame must hold its pixels, not be one
// of the empty ones that writeUncompressed takes for a gap.
std::vector<std::uint8_t> allFrames(const PatternVideo &video)
{
    std::vector<std::uint8_t> all;
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        const std::vector<std::uint8_t> frame = video.bgr(int(i));
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

std::vector<std::uint8_t> PatternVideo::formatBlock() const
{
    vfw::BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = std::uint16_t(bits);
    // DIB rows are padded to four bytes: 21 pixels of 24 bits take 63 bytes, stored as 64, so 7
    // rows make 448.
    header.biSizeImage = std::uint32_t(imaging::dibStride(width, bits) * std::size_t(height));
    std::vector<std::uint8_t> block(sizeof header + palette.size() * 4);
    std::memcpy(block.data(), &header, sizeof header);
    if (!palette.empty())
        std::memcpy(block.data() + sizeof header, palette.data(), palette.size() * 4);
    return block;
}

std::vector<std::uint8_t> PatternVideo::bgr(int index) const
{
    std::vector<std::uint8_t> block = formatBlock();
    auto *header = reinterpret_cast<vfw::BITMAPINFOHEADER *>(block.data());
    // dibToBgr finds the pixels by skipping biClrUsed palette entries, so the count must be set.
    // It is written before the insertion below, which may move the block and leave this pointer
    // dangling.
    header->biClrUsed = std::uint32_t(palette.size());
    block.insert(block.end(), frames[std::size_t(index)].begin(), frames[std::size_t(index)].end());
    return dibToBgr(block.data());
}

// The frame rate is rate divided by scale: 10 and 1 give ten frames a second. The format is set
// before the first frame is written, and the stream is released before the file.
void writeUncompressed(const std::string &path, const PatternVideo &video, std::uint32_t scale,
                       std::uint32_t rate)
{
    FilePtr file = openFile(path, vfw::OF_WRITE | vfw::OF_CREATE);
    ASSERT_TRUE(file);
    vfw::AVISTREAMINFO info;
    info.fccType = vfw::streamtypeVIDEO;
    info.dwScale = scale;
    info.dwRate = rate;
    info.rcFrame = {0, 0, video.width, video.height};
    vfw::PAVISTREAM created = nullptr;
    ASSERT_EQ(vfw::AVIFileCreateStream(file.get(), &created, &info), vfw::AVIERR_OK);
    StreamPtr stream(created);
    const std::vector<std::uint8_t> format = video.formatBlock();
    ASSERT_EQ(vfw::AVIStreamSetFormat(stream.get(), 0, format.data(), long(format.size())),
              vfw::AVIERR_OK);
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        if (video.frames[i].empty())
            continue; // left as a gap: an empty chunk that repeats the frame before
        ASSERT_EQ(vfw::AVIStreamWrite(stream.get(), long(i), 1, video.frames[i].data(),
                                      long(video.frames[i].size()), vfw::AVIIF_KEYFRAME, nullptr,
                                      nullptr),
                  vfw::AVIERR_OK);
    }
}

std::vector<std::uint8_t> dibToBgr(const void *packedDib)
{
    // Copied out because the caller's bytes need not be aligned for the structure.
    vfw::BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    const auto *bytes = static_cast<const std::uint8_t *>(packedDib);
    const auto *palette = reinterpret_cast<const vfw::RGBQUAD *>(bytes + header.biSize);
    // Takes biClrUsed literally: a DIB with a palette must state its number of entries, since 0 is
    // read here as no palette at all.
    const std::uint8_t *pixels = bytes + header.biSize + 4 * header.biClrUsed;
    const int width = header.biWidth, height = std::abs(header.biHeight);
    const int bits = header.biBitCount;
    const std::size_t stride = imaging::dibStride(width, bits);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // A positive height means that the bottom row is stored first: with 7 rows, the top one is
        // stored row 6. A negative height is stored from the top.
        const int stored = header.biHeight > 0 ? height - 1 - y : y;
        const std::uint8_t *row = pixels + std::size_t(stored) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint8_t b = 0, g = 0, r = 0;
            if (bits <= 8) {
                const int bit = x * bits;
                // Undoes the packing in makePattern: the shift brings the pixel to the low end and
                // the mask removes its left neighbours.
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                EXPECT_LT(index, header.biClrUsed);
                b = palette[index].rgbBlue;
                g = palette[index].rgbGreen;
                r = palette[index].rgbRed;
            } else if (bits == 16) {
                std::uint16_t pixel;
                std::memcpy(&pixel, row + 2 * x, 2);
                // Five bits widened as ffmpeg widens them.
                const auto widen = [](unsigned v) { return std::uint8_t(v << 3 | v >> 2); };
                // Repeating the top bits at the bottom spreads 0 to 31 over the full range: 31
                // becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
                b = widen(pixel & 31);
                g = widen((pixel >> 5) & 31);
                r = widen((pixel >> 10) & 31);
            } else {
                // With 32 bits the fourth byte is stepped over, so it plays no part in
                // comparisons.
                const int step = bits / 8;
                b = row[step * x];
                g = row[step * x + 1];
                r = row[step * x + 2];
            }
            out.insert(out.end(), {b, g, r});
        }
    }
    return out;
}

// Returns what the command writes to standard output, zero bytes included. If the shell cannot be
// started, the result is empty and status keeps the value the caller gave it.
std::string run(const std::string &command, int *status)
{
    std::string output;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[65536];
    std::size_t got;
    // Reads to the end before closing, as a command still writing to a closed pipe would be cut
    // short.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::vector<std::uint8_t> ffmpegFrames(const std::string &path)
{
    int status = 0;
    // Passthrough timing gives each decoded frame once; otherwise ffmpeg may repeat or drop frames
    // to keep a constant rate.
    const std::string out
        = run("ffmpeg -v error -i '" + path
                  + "' -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -",
              &status);
    EXPECT_EQ(status, 0) << "ffmpeg could not decode " << path;
    return {out.begin(), out.end()};
}

std::string probe(const std::string &path, const std::string &stream, const std::string &entry)
{
    std::string out = run("ffprobe -v error -count_frames -select_streams " + stream
                          + " -show_entries stream=" + entry + " -of csv=p=0 '" + path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == ','))
        out.pop_back();
    return out;
}

// In decibels, higher being closer: if every byte is off by one, the result is about 48.1.
// Different sizes or empty input give 0, and equal input gives 100 in place of infinity.
double psnr(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return 100;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

std::vector<std::uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes a small FFV1 video, then damages its codec data in place. False means that ffmpeg failed
// or the expected chunk was not found.
bool writeRefusedVideo(const std::string &path)
{
    int status = -1;
    run("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5 -frames:v 3 -c:v ffv1 -level 3 '"
            + path + "'",
        &status);
    std::vector<std::uint8_t> bytes = readBytes(path);
    if (status != 0 || bytes.empty())
        return false;
    // The codec data follows the BITMAPINFOHEADER in the video's "strf" chunk.
    const std::string text(bytes.begin(), bytes.end());
    // Searching from "vids" on skips any format chunk before the video's. If "vids" is missing,
    // the search starts past the end and finds nothing.
    const std::size_t format = text.find("strf", text.find("vids"));
    if (format == std::string::npos || format + 8 + 40 + 3 > bytes.size())
        return false;
    // Skips the chunk's name and size (8 bytes) and the 40-byte header to the third byte of codec
    // data: a chunk at 200 has byte 250 inverted. The size check above keeps this inside the file.
    bytes[format + 8 + 40 + 2] ^= 0xFF;
    writeBytes(path, bytes);
    return true;
}

} // namespace vfwtest
