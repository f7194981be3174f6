/*
 * Opens files through libavformat with the file protocol as the only one allowed.
 */
#include "media/local_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace media {

std::string localFileUrl(const std::string &path)
{
    return "file:" + path;
}

AVDictionary *localFilesOnly()
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

int openLocalInput(AVFormatContext **opened, const std::string &path)
{
    AVDictionary *options = localFilesOnly();
    const int result = avformat_open_input(opened, localFileUrl(path).c_str(), nullptr, &options);
    // avformat_open_input leaves the entries it did not use in options, so they are freed on
    // success and failure alike.
    av_dict_free(&options);
    return result;
}

} // namespace media
