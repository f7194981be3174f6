// Counts the pixels that stay the same from one source frame to the next but change in the
// animated GIF made of those frames. Both come as raw rgb24 frames of one size.
// Usage: gif_stillness SOURCE.rgb GIF.rgb WIDTH HEIGHT

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool readFrame(std::FILE *file, std::vector<unsigned char> &frame)
{
    return std::fread(frame.data(), 1, frame.size(), file) == frame.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: gif_stillness SOURCE.rgb GIF.rgb WIDTH HEIGHT\n");
        return 2;
    }
    std::FILE *source = std::fopen(argv[1], "rb");
    std::FILE *gif = std::fopen(argv[2], "rb");
    if (!source || !gif) {
        std::fprintf(stderr, "cannot read the frames\n");
        return 1;
    }
    const std::size_t size = std::stoul(argv[3]) * std::stoul(argv[4]) * 3;
    std::vector<unsigned char> sourceBefore(size), sourceNow(size), gifBefore(size), gifNow(size);
    long frames = 0;
    long still = 0;
    long moved = 0;
    if (readFrame(source, sourceBefore) && readFrame(gif, gifBefore)) {
        ++frames;
        while (readFrame(source, sourceNow) && readFrame(gif, gifNow)) {
            ++frames;
            for (std::size_t i = 0; i < size; i += 3)
                if (std::memcmp(&sourceBefore[i], &sourceNow[i], 3) == 0) {
                    ++still;
                    moved += std::memcmp(&gifBefore[i], &gifNow[i], 3) != 0;
                }
            sourceBefore.swap(sourceNow);
            gifBefore.swap(gifNow);
        }
    }
    std::printf("%ld frames; %ld still source pixels, %ld of them changed in the GIF\n", frames,
                still, moved);
    return moved == 0 ? 0 : 3;
}
