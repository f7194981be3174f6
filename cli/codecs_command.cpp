/*
 * Adds the subcommand that prints the available compressors, as tab-separated lines or as a JSON
 * array. Both forms walk the same list in the same order and share the FourCC conversion. The
 * frame size rules appear only in the JSON.
 */
#include "cli/codecs_command.h"

#include "vfw/codecs.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// The first character sits in the lowest byte, so the shifts go 0, 8, 16, 24: 0x44434241 gives
// "ABCD".
std::string fourccText(vfw::FOURCC fourcc)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8)
        text += char((fourcc >> shift) & 0xFF);
    return text;
}

nlohmann::json codecJson(const vfw::CodecInfo &codec)
{
    // The numbers and the "needs" text come from this one rule, so they cannot disagree about
    // which compressor they describe.
    const vfw::FrameSizeRule &rule = codec.sizeRule;
    return {{"id", codec.id},
            {"fourcc", fourccText(codec.fourcc)},
            {"name", codec.name},
            {"lossless", codec.lossless},
            {"quality", codec.supportsQuality},
            {"keyFrames", codec.supportsKeyFrames},
            {"dataRate", codec.supportsDataRate},
            {"frameSize",
             {{"widthMultiple", rule.widthMultiple},
              {"heightMultiple", rule.heightMultiple},
              {"maxSide", rule.maxSide},
              {"pixelBits", rule.pixelBits},
              {"needs", vfw::ruleText(rule)}}}};
}

} // namespace

void addCodecsCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand("codecs",
                                       "List the video compressors, one per line: "
                                       "id, FourCC, name, lossless or lossy");
    // The parser writes the flag and the callback reads it after this function has returned; the
    // callback's copy of the pointer keeps it alive.
    auto asJson = std::make_shared<bool>(false);
    command->add_flag("--json", *asJson,
                      "A JSON array instead, with each compressor's frame size rules");
    command->callback([asJson] {
        if (*asJson) {
            nlohmann::json list = nlohmann::json::array();
            for (const vfw::CodecInfo &codec : vfw::availableCompressors())
                list.push_back(codecJson(codec));
            std::cout << list.dump(2) << '\n';
            return;
        }
        for (const vfw::CodecInfo &codec : vfw::availableCompressors()) {
            std::cout << codec.id << '\t' << fourccText(codec.fourcc) << '\t' << codec.name << '\t'
                      << (codec.lossless ? "lossless" : "lossy") << '\n';
        }
    });
}
