#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

// What an MP4 or QuickTime file's sample tables say of one track, in decoding order, before
// any edit list: each sample's size (stsz) and the offset of its presentation time from its
// decoding time (ctts). libavformat keeps the offsets to itself; they give the presentation
// times of every frame without reading the frames.
struct Mp4SampleTables
{
    std::vector<std::uint32_t> sizes;
    std::vector<std::int32_t> compositionOffsets; // empty when the track has none
};

// The tables of the track numbered `trackId` (tkhd); none when the file is no MP4 or
// QuickTime file with its sample tables in one moov box, when they contradict themselves or
// hold more than `maxSamples` samples.
std::optional<Mp4SampleTables> readMp4SampleTables(const std::string &path, std::uint32_t trackId,
                                                   std::size_t maxSamples);

} // namespace media
