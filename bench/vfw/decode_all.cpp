// Decodes every frame of the first video stream of FILE through AVIStreamGetFrame.

#include "vfw/avifile.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    vfw::AVIFileInit();
    vfw::PAVIFILE file = nullptr;
    vfw::PAVISTREAM stream = nullptr;
    if (vfw::AVIFileOpen(&file, argv[1], vfw::OF_READ, nullptr) != vfw::AVIERR_OK
        || vfw::AVIFileGetStream(file, &stream, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    vfw::PGETFRAME frames = vfw::AVIStreamGetFrameOpen(stream, nullptr);
    const long length = vfw::AVIStreamLength(stream);
    long decoded = 0;
    // When no decoder could be opened, the loop body does not run and decoded stays 0, so a stream
    // that has frames ends in the error below.
    for (long i = 0; frames && i < length; ++i)
        decoded += vfw::AVIStreamGetFrame(frames, i) != nullptr;
    // Handles go back in the reverse of the order they were opened, and the library is closed
    // last.
    vfw::AVIStreamGetFrameClose(frames);
    vfw::AVIStreamRelease(stream);
    vfw::AVIFileRelease(file);
    vfw::AVIFileExit();
    // A single null frame is enough for exit code 1: 99 decoded of 100.
    if (decoded != length) {
        std::fprintf(stderr, "decoded %ld of %ld frames\n", decoded, length);
        return 1;
    }
    return 0;
}
