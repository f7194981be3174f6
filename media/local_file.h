#pragma once

#include <string>

struct AVDictionary;
struct AVFormatContext;

namespace media {

// The name libavformat is given for a file on disk: "file:" in front, so that a name with a
// colon ("take:2.wav", "http:/x" beside the output) is never read as a protocol.
std::string localFileUrl(const std::string &path);

// Options that keep libavformat, and every file a demuxer opens from the first, to files on
// disk. The caller frees them with av_dict_free.
AVDictionary *localFilesOnly();

// avformat_open_input on the file `path` on disk, kept to files on disk; its result code.
int openLocalInput(AVFormatContext **opened, const std::string &path);

} // namespace media
