// libFuzzer target: any bytes, stored as an MP4 file, are opened and indexed as a video: the
// container probe, the sample tables read for the trusted index, and the scan they are checked
// against.

#include "imaging/error.h"
#include "media/mp4_sample_tables.h"
#include "media/video_index.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string &inputPath()
{
    static const std::string path = "/tmp/media-fuzz-" + std::to_string(::getpid()) + ".mp4";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FILE *out = std::fopen(inputPath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    for (std::uint32_t track : {1u, 2u})
        media::readMp4SampleTables(inputPath(), track, 1 << 16);
    for (const media::ContainerIndex trust :
         {media::ContainerIndex::Trusted, media::ContainerIndex::Ignored}) {
        try {
            const auto index = media::indexVideo(inputPath(), trust);
            index->meanRate();
        } catch (const pictoreel::Error &) {
        }
    }
    std::remove(inputPath().c_str());
    return 0;
}
