#pragma once

// The compressors that saving offers, and how the compression choice is asked for.

#include "vfw/avifile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vfw {

// The frames a compressor takes: width and height multiples of these, each side at most
// maxSide (0: no limit), one of the pixel depths listed.
struct FrameSizeRule
{
    int widthMultiple = 1;
    int heightMultiple = 1;
    int maxSide = 0;
    std::vector<int> pixelBits = {1, 4, 8, 24};
};

struct CodecInfo
{
    std::string id; // "raw", "mjpeg", "ffv1", ...
    FOURCC fourcc = 0; // goes into AVICOMPRESSOPTIONS::fccHandler
    std::string name; // as shown to the user
    bool lossless = false;
    bool supportsQuality = false;
    bool supportsKeyFrames = false;
    bool supportsDataRate = false;
    FrameSizeRule sizeRule;
};

// The rule in words, as it follows "needs": "an even width and height".
std::string ruleText(const FrameSizeRule &rule);

// Empty when the compressor takes frames of this size and depth; otherwise why not, with the
// nearest sizes that it takes: "H.264 needs an even width and height: 321 x 241 cannot be
// used; 320 x 240 or 322 x 242 can."
std::optional<std::string> frameSizeProblem(const CodecInfo &codec, int width, int height,
                                            int pixelBits);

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
