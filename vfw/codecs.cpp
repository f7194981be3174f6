/*
 * Turns the entries of compressorTable into CodecInfo records, finds them by id or FourCC, and
 * words the reason when a frame does not suit one. Lookups share a list built on first use, while
 * availableCompressors builds a new one per call. frameSizeProblem applies the general frame limit
 * first, then the codec's pixel depths, then its size rule. AVISaveOptions chooses nothing itself
 * but asks the installed provider stream by stream, so one has to be set beforehand.
 */
#include "vfw/codecs.h"

#include "vfw/dib.h"
#include "vfw/handles.h"
#include "vfw/video_encoder.h"

#include <algorithm>

namespace vfw {
namespace {

CompressionProvider *provider = nullptr;

CodecInfo infoOf(const CompressorEntry &entry)
{
    // pixelBits is not given and keeps its default of 1, 4, 8 and 24, so frameSizeProblem refuses
    // 16 and 32 bits for these compressors.
    const FrameSizeRule rule {entry.sides.widthMultiple, entry.sides.heightMultiple,
                              entry.sides.maxSide};
    // Filled by position: the order has to follow CodecInfo's members, and swapped flags would
    // still compile.
    return {entry.id,      entry.fourcc,    entry.name,     entry.lossless,
            entry.quality, entry.keyFrames, entry.dataRate, rule};
}

// The name without its note in brackets: "H.264 (x264)" -> "H.264".
std::string shortName(const std::string &name)
{
    const auto bracket = name.find(" (");
    return bracket == std::string::npos ? name : name.substr(0, bracket);
}

bool sideFits(int side, int multiple, int maxSide)
{
    // 0 divides evenly by any multiple, hence the separate test for a positive side.
    return side > 0 && side % multiple == 0 && (maxSide == 0 || side <= maxSide);
}

// The nearest side at or below (down) or above (up) that fits; 0 when there is none.
int nearestSide(int side, int multiple, int maxSide, bool up)
{
    // The largest multiple within maxSide: 100 with a multiple of 16 gives 96.
    const int limit = maxSide > 0 ? maxSide / multiple * multiple : 0;
    // With a multiple of 2, 321 goes down to 320 or up to 322, and 1 goes down to 0.
    int fit = up ? (side + multiple - 1) / multiple * multiple : side / multiple * multiple;
    if (limit > 0 && fit > limit)
        fit = up ? 0 : limit;
    return fit;
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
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

// The result points into the registry's static list, so callers can keep it and must not free it.
const CodecInfo *findCompressor(std::string_view id)
{
    for (const CodecInfo &codec : registry()) {
        if (codec.id == id)
            return &codec;
    }
    return nullptr;
}

// Should two entries share a FourCC, the earlier one in the list wins.
const CodecInfo *findCompressor(FOURCC fourcc)
{
    for (const CodecInfo &codec : registry()) {
        if (codec.fourcc == fourcc)
            return &codec;
    }
    return nullptr;
}

std::string ruleText(const FrameSizeRule &rule)
{
    std::string text;
    if (rule.widthMultiple == 2 && rule.heightMultiple == 2)
        text = "an even width and height";
    else if (rule.widthMultiple > 1 && rule.widthMultiple == rule.heightMultiple)
        text = "a width and height that are multiples of " + std::to_string(rule.widthMultiple);
    else if (rule.widthMultiple > 1 || rule.heightMultiple > 1)
        text = "a width that is a multiple of " + std::to_string(rule.widthMultiple)
            + " and a height that is a multiple of " + std::to_string(rule.heightMultiple);
    // An even-sided codec limited to 4096 reads "an even width and height, each at most 4096".
    if (rule.maxSide > 0)
        text += (text.empty() ? "a width and height of at most " : ", each at most ")
            + std::to_string(rule.maxSide);
    return text.empty() ? "a width and height of at least 1" : text;
}

std::optional<std::string> frameSizeProblem(const CodecInfo &codec, int width, int height,
                                            int pixelBits)
{
    // The reason begins in lower case to follow a colon; here it opens a sentence.
    if (auto tooLarge = frameLimitProblem(width, height)) {
        (*tooLarge)[0] = 'A';
        return *tooLarge + ".";
    }
    const FrameSizeRule &rule = codec.sizeRule;
    const std::string name = shortName(codec.name);
    if (std::find(rule.pixelBits.begin(), rule.pixelBits.end(), pixelBits) == rule.pixelBits.end())
        return name + " cannot take " + std::to_string(pixelBits) + " bits per pixel.";
    // Sizes of 0 or less are the writer's to refuse.
    if (width <= 0 || height <= 0
        || (sideFits(width, rule.widthMultiple, rule.maxSide)
            && sideFits(height, rule.heightMultiple, rule.maxSide)))
        return std::nullopt;
    std::vector<std::string> nearest;
    // A side that fits is kept, so for even sides 320 x 241 gives 320 x 240 and 320 x 242.
    for (const bool up : {false, true}) {
        const int w = sideFits(width, rule.widthMultiple, rule.maxSide)
            ? width
            : nearestSide(width, rule.widthMultiple, rule.maxSide, up);
        const int h = sideFits(height, rule.heightMultiple, rule.maxSide)
            ? height
            : nearestSide(height, rule.heightMultiple, rule.maxSide, up);
        const std::string size = sizeText(w, h);
        // A side of 0 means nothing fits that way: for even sides, 1 x 240 offers only 2 x 240.
        if (w > 0 && h > 0 && (nearest.empty() || nearest.back() != size))
            nearest.push_back(size);
    }
    std::string text
        = name + " needs " + ruleText(rule) + ": " + sizeText(width, height) + " cannot be used";
    if (!nearest.empty())
        text += "; " + nearest.front() + (nearest.size() > 1 ? " or " + nearest.back() : "")
            + " can";
    return text + ".";
}

void setCompressionProvider(CompressionProvider *newProvider)
{
    provider = newProvider;
}

CompressionProvider *compressionProvider()
{
    return provider;
}

bool AVISaveOptions(void * /*window*/, unsigned flags, int streamCount, PAVISTREAM *streams,
                    AVICOMPRESSOPTIONS **options)
{
    if (!provider || streamCount <= 0 || !streams || !options)
        return false;
    for (int i = 0; i < streamCount; ++i) {
        // The first refusal ends the loop, and the options of earlier streams stay as the provider
        // left them.
        if (!streams[i] || !options[i] || !provider->chooseOptions(streams[i], flags, *options[i]))
            return false;
    }
    return true;
}

} // namespace vfw
