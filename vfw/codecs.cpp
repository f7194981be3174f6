#include "vfw/codecs.h"

#include "vfw/handles.h"
#include "vfw/video_encoder.h"

namespace vfw {
namespace {

CompressionProvider *provider = nullptr;

CodecInfo infoOf(const CompressorEntry &entry)
{
    return {entry.id,      entry.fourcc,    entry.name,    entry.lossless,
            entry.quality, entry.keyFrames, entry.dataRate};
}

} // namespace

std::vector<CodecInfo> availableCompressors()
{
    std::vector<CodecInfo> list;
    for (const CompressorEntry &entry : compressorTable()) {
        if (isAvailable(entry))
            list.push_back(infoOf(entry));
    }
    return list;
}

// Looked up once: the linked libraries do not change while the program runs.
static const std::vector<CodecInfo> &registry()
{
    static const std::vector<CodecInfo> list = availableCompressors();
    return list;
}

const CodecInfo *findCompressor(std::string_view id)
{
    for (const CodecInfo &codec : registry()) {
        if (codec.id == id)
            return &codec;
    }
    return nullptr;
}

const CodecInfo *findCompressor(FOURCC fourcc)
{
    for (const CodecInfo &codec : registry()) {
        if (codec.fourcc == fourcc)
            return &codec;
    }
    return nullptr;
}

void setCompressionProvider(CompressionProvider *newProvider)
{
    provider = newProvider;
}

CompressionProvider *compressionProvider()
{
    return provider;
}

bool AVISaveOptions(void *window, unsigned flags, int streamCount, PAVISTREAM *streams,
                    AVICOMPRESSOPTIONS **options)
{
    if (!provider || streamCount <= 0 || !streams || !options)
        return false;
    for (int i = 0; i < streamCount; ++i) {
        if (!streams[i] || !options[i] || !provider->chooseOptions(streams[i], flags, *options[i]))
            return false;
    }
    return true;
}

} // namespace vfw
