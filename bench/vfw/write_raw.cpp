// Writes COUNT uncompressed 24-bit frames of WIDTH x HEIGHT to FILE through AVIStreamWrite.

#include "vfw/avifile.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT COUNT\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const long count = std::atol(argv[4]);
    vfw::BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, so a
    // height of 2 gives 32.
    header.biSizeImage = std::uint32_t((width * 3 + 3) / 4 * 4 * height);
    std::vector<std::uint8_t> pixels(header.biSizeImage);
    // The cast keeps the low 8 bits, so the values wrap: byte 37 would be 259 and becomes 3.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);

    vfw::AVIFileInit();
    vfw::PAVIFILE file = nullptr;
    vfw::PAVISTREAM stream = nullptr;
    vfw::AVISTREAMINFO info;
    info.fccType = vfw::streamtypeVIDEO;
    // Rate divided by scale is the frame rate: 1000 / 40 gives 25 frames per second.
    info.dwScale = 40;
    info.dwRate = 1000;
    info.rcFrame = {0, 0, width, height};
    // The steps run in this order and stop at the first failure, so the format is set only on a
    // stream that was created.
    if (vfw::AVIFileOpen(&file, argv[1], vfw::OF_WRITE | vfw::OF_CREATE, nullptr) != vfw::AVIERR_OK
        || vfw::AVIFileCreateStream(file, &stream, &info) != vfw::AVIERR_OK
        || vfw::AVIStreamSetFormat(stream, 0, &header, sizeof header) != vfw::AVIERR_OK) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The same buffer is written for each frame, so filling it costs nothing inside the loop.
    for (long i = 0; i < count; ++i) {
        if (vfw::AVIStreamWrite(stream, i, 1, pixels.data(), long(pixels.size()),
                                vfw::AVIIF_KEYFRAME, nullptr, nullptr)
            != vfw::AVIERR_OK) {
            std::fprintf(stderr, "write failed at frame %ld\n", i);
            return 1;
        }
    }
    vfw::AVIStreamRelease(stream);
    vfw::AVIFileRelease(file);
    vfw::AVIFileExit();
    return 0;
}
