// Going to random frames of a video as the player does: the file opened once, then each
// frame decoded as 32-bit top-down rows. Prints the time of each kind of step.
// Usage: seek_bench FILE [REQUESTS]

#include "vfw/avifile.h"
#include "vfw/frame_decoder.h"
#include "vfw/handle_ptr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Times the setup as one figure, from opening the file to having a decoder for its first video
// stream, and then each frame request separately. The file, stream and decoder handles live until
// main returns and are destroyed in reverse order, decoder first. A frame that fails to decode
// ends the run without a summary.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: seek_bench FILE [REQUESTS]\n");
        return 2;
    }
    const int requests = argc > 2 ? std::stoi(argv[2]) : 30;
    using Clock = std::chrono::steady_clock;
    const auto opening = Clock::now();
    vfw::PAVIFILE rawFile = nullptr;
    if (vfw::AVIFileOpen(&rawFile, argv[1], vfw::OF_READ, nullptr) != vfw::AVIERR_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const vfw::FilePtr file(rawFile);
    vfw::PAVISTREAM rawStream = nullptr;
    vfw::AVIFileGetStream(file.get(), &rawStream, vfw::streamtypeVIDEO, 0);
    const vfw::StreamPtr stream(rawStream);
    const vfw::GetFramePtr frames(vfw::openTopDownFrames(stream.get(), 32));
    if (!frames) {
        std::fprintf(stderr, "no decoder for %s\n", argv[1]);
        return 1;
    }
    const double openSeconds = std::chrono::duration<double>(Clock::now() - opening).count();
    const long length = vfw::AVIStreamLength(stream.get());
    // The fixed seed makes runs of the same build on the same file request the same frames, so
    // their times can be compared.
    std::mt19937 random(2027);
    // Both bounds are inclusive: 300 frames give 0 to 299.
    std::uniform_int_distribution<long> anyFrame(0, length - 1);
    std::vector<double> times;
    for (int i = 0; i < requests; ++i) {
        const long frame = anyFrame(random);
        const auto start = Clock::now();
        if (!vfw::AVIStreamGetFrame(frames.get(), frame)) {
            std::fprintf(stderr, "frame %ld cannot be decoded\n", frame);
            return 1;
        }
        // The elapsed time is computed before push_back runs, so growth of the vector is not
        // counted.
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Sorting puts the slowest time last and the median at the middle index: for 30 requests that
    // is index 15, the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("open %.3f s; %d random frames of %ld: median %.3f s, slowest %.3f s\n",
                openSeconds, requests, length, times[times.size() / 2], times.back());
    return 0;
}
