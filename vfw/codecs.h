#pragma once

// The compressors that saving offers, and how the compression choice is asked for.

#include "vfw/avifile.h"

#include <string>
#include <string_view>
#include <vector>

namespace vfw {

struct CodecInfo
{
    std::string id; // "raw", "mjpeg", "ffv1", ...
    FOURCC fourcc = 0; // goes into AVICOMPRESSOPTIONS::fccHandler
    std::string name; // as shown to the user
    bool lossless = false;
    bool supportsQuality = false;
    bool supportsKeyFrames = false;
    bool supportsDataRate = false;
};

// The compressors available with the linked libraries, "Full Frames (Uncompressed)" first.
std::vector<CodecInfo> availableCompressors();
// Null when no such compressor is available.
const CodecInfo *findCompressor(std::string_view id);
const CodecInfo *findCompressor(FOURCC fourcc);

// Answers AVISaveOptions: the window shows its dialog, the command line and tests answer
// directly. `options` comes zeroed; false means cancelled.
class CompressionProvider
{
public:
    virtual ~CompressionProvider() = default;
    virtual bool chooseOptions(PAVISTREAM stream, unsigned flags, AVICOMPRESSOPTIONS &options) = 0;
};

// Not owned; null removes it (AVISaveOptions then cancels).
void setCompressionProvider(CompressionProvider *provider);
CompressionProvider *compressionProvider();

} // namespace vfw
