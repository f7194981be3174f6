#include "media/local_file.h"

extern "C" {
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

} // namespace media
