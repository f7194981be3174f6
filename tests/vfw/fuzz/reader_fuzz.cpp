// libFuzzer target: any bytes, stored as a file with the extension named by the environment
// variable FUZZ_EXTENSION (".avi" without it), are opened and read through the AVI file
// services: every stream, its format, its samples, its frames.

#include "vfw/avifile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string &inputPath()
{
    const char *extension = std::getenv("FUZZ_EXTENSION");
    // The static is built on the first call only, so the extension stays fixed for the life of the
    // process; the process id keeps fuzzers that run side by side out of each other's file.
    static const std::string path
        = "/tmp/vfw-fuzz-" + std::to_string(::getpid()) + (extension ? extension : ".avi");
    return path;
}

void readStream(vfw::PAVISTREAM stream)
{
    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(stream, &info, sizeof info);
    long formatSize = 0;
    vfw::AVIStreamReadFormat(stream, 0, nullptr, &formatSize);
    // The call without a buffer asks for the size. A negative answer becomes 0, as the cast would
    // otherwise ask for a huge vector.
    std::vector<std::uint8_t> format(std::size_t(formatSize > 0 ? formatSize : 0));
    vfw::AVIStreamReadFormat(stream, 0, format.data(), &formatSize);
    const long start = vfw::AVIStreamStart(stream);
    const long length = vfw::AVIStreamLength(stream);
    std::vector<std::uint8_t> buffer(1 << 16);
    // Stops after 64 samples, so a header that declares a huge length cannot stall a run.
    for (long i = start; i < start + length && i < start + 64; ++i) {
        long bytes = 0, samples = 0;
        vfw::AVIStreamRead(stream, i, 16, buffer.data(), long(buffer.size()), &bytes, &samples);
        vfw::AVIStreamTimeToSample(stream, vfw::AVIStreamSampleToTime(stream, i));
    }
    if (vfw::PGETFRAME frames = vfw::AVIStreamGetFrameOpen(stream, nullptr)) {
        // Steps on, skips ahead, goes back, then asks for the last frame, one past the end and the
        // first again. With a length of 0, length - 1 asks for the frame before the start.
        for (long i : {0L, 1L, 2L, 5L, 3L, length - 1, length, 0L})
            vfw::AVIStreamGetFrame(frames, start + i);
        vfw::AVIStreamGetFrameClose(frames);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FILE *out = std::fopen(inputPath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    vfw::PAVIFILE file = nullptr;
    if (vfw::AVIFileOpen(&file, inputPath().c_str(), vfw::OF_READ, nullptr) == vfw::AVIERR_OK) {
        vfw::PAVISTREAM stream = nullptr;
        // The first index that gives no stream ends the loop, and the file is released after its
        // streams.
        for (long i = 0; vfw::AVIFileGetStream(file, &stream, 0, i) == vfw::AVIERR_OK; ++i) {
            readStream(stream);
            vfw::AVIStreamRelease(stream);
        }
        vfw::AVIFileRelease(file);
    }
    std::remove(inputPath().c_str());
    return 0;
}
