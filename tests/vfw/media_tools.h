#pragma once

// Helpers for the AVI tests: pattern videos, DIB unpacking, and the ffmpeg/ffprobe command
// line tools as an independent reader and writer.

#include "vfw/avifile.h"
#include "vfw/handle_ptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfwtest {

using vfw::FilePtr;
using vfw::GetFramePtr;
using vfw::StreamPtr;

FilePtr openFile(const std::string &path, unsigned mode = vfw::OF_READ);
// The stream of `type` (0: any) at `index`, or null.
StreamPtr getStream(vfw::PAVIFILE file, vfw::FOURCC type, long index = 0);
// The editable copy of the video stream of a file, as the composition makes it.
StreamPtr editableVideo(const std::string &path);

// Frames of a moving pattern as bottom-up DIB pixels at 1, 4, 8, 16, 24 or 32 bits.
struct PatternVideo
{
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<vfw::RGBQUAD> palette;
    std::vector<std::vector<std::uint8_t>> frames;

    std::vector<std::uint8_t> formatBlock() const; // header and colours
    // Frame `index` as top-down BGR24 rows without padding.
    std::vector<std::uint8_t> bgr(int index) const;
};
PatternVideo makePattern(int width, int height, int bits, int frameCount);
// A smooth moving gradient at 24 bits, for lossy codecs.
PatternVideo makeGradient(int width, int height, int frameCount);

// Every frame of the video, top-down BGR24, one after the other.
std::vector<std::uint8_t> allFrames(const PatternVideo &video);

// Writes the pattern as an uncompressed AVI through the services; an empty frame is skipped,
// which leaves an empty chunk.
void writeUncompressed(const std::string &path, const PatternVideo &video, std::uint32_t scale,
                       std::uint32_t rate);

// A packed DIB (header, biClrUsed colours, pixels) as top-down BGR24 rows without padding.
std::vector<std::uint8_t> dibToBgr(const void *packedDib);

// Runs a shell command; its standard output.
std::string run(const std::string &command, int *status = nullptr);
// Every frame of the file's first video stream decoded by ffmpeg, top-down BGR24.
std::vector<std::uint8_t> ffmpegFrames(const std::string &path);
// ffprobe's answer for one stream entry, e.g. ("v:0", "nb_read_frames") with counting.
std::string probe(const std::string &path, const std::string &stream, const std::string &entry);
double psnr(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b);

std::vector<std::uint8_t> readBytes(const std::string &path);
void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);

// Writes a small FFV1 AVI made by ffmpeg whose codec data is damaged, so that FFmpeg's FFV1
// decoder refuses to start ("Invalid data found when processing input"). False on failure.
bool writeRefusedVideo(const std::string &path);

} // namespace vfwtest
