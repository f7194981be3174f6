/*
 * Adds the subcommand that lists video codecs, as tab-separated lines or as a JSON array. The
 * parser fills two shared values, and the callback picks the source by them: the vfw compressors
 * for avi, the media codec table for other containers. Each source has its own JSON form, because
 * the first describes frame size rules and the second CRF and preset.
 */
#include "cli/codecs_command.h"

#include "media/containers.h"
#include "vfw/codecs.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Takes the bytes from the lowest up, since a FOURCC holds its first character in the low byte:
// 0x34363248 gives H, 2, 6, 4.
std::string fourccText(vfw::FOURCC fourcc)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8)
        text += char((fourcc >> shift) & 0xFF);
    return text;
}

nlohmann::json codecJson(const vfw::CodecInfo &codec)
{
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

// A codec without a CRF has a negative defaultCrf and keeps null under "crf", so the key is
// present either way. A null defaultPreset becomes an empty string, because JSON text cannot be
// built from a null pointer.
nlohmann::json mediaCodecJson(const media::VideoCodec &codec, bool isDefault)
{
    nlohmann::json entry = {{"id", codec.id},
                            {"name", codec.name},
                            {"lossless", codec.lossless},
                            {"default", isDefault},
                            {"crf", nullptr},
                            {"preset", codec.defaultPreset ? codec.defaultPreset : ""}};
    if (codec.defaultCrf >= 0)
        entry["crf"] = {{"default", codec.defaultCrf}, {"max", codec.maxCrf}};
    return entry;
}

// The codecs that a container beyond AVI holds, its default first.
void listMediaCodecs(media::Container container, bool asJson)
{
    // The default codec is recognised by comparing pointers with front(), so the order of this
    // list matters. With an empty list the loops never run, and front() is not reached.
    const std::vector<const media::VideoCodec *> codecs = media::videoCodecsFor(container);
    if (asJson) {
        nlohmann::json list = nlohmann::json::array();
        for (const media::VideoCodec *codec : codecs)
            list.push_back(mediaCodecJson(*codec, codec == codecs.front()));
        std::cout << list.dump(2) << '\n';
        return;
    }
    for (const media::VideoCodec *codec : codecs) {
        std::cout << codec->id << '\t' << codec->name << '\t'
                  << (codec->lossless ? "lossless" : "lossy");
        if (codec->defaultCrf >= 0)
            std::cout << "\tcrf " << codec->defaultCrf;
        if (codec == codecs.front())
            std::cout << "\tdefault";
        std::cout << '\n';
    }
}

} // namespace

void addCodecsCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand("codecs",
                                       "List the video compressors, one per line: "
                                       "id, FourCC, name, lossless or lossy");
    // The callback runs during parsing, after this function has returned, so the values the
    // options write into are shared with it rather than local.
    auto asJson = std::make_shared<bool>(false);
    command->add_flag("--json", *asJson,
                      "A JSON array instead, with each compressor's frame size rules");
    auto container = std::make_shared<std::string>("avi");
    command
        ->add_option("--container", *container,
                     "The codecs that this container holds: avi (default), mp4, mov, mkv or webm; "
                     "beyond AVI one per line: id, name, lossless or lossy, default CRF")
        ->check(CLI::IsMember({"avi", "mp4", "mov", "mkv", "webm"}));
    command->callback([asJson, container] {
        if (*container != "avi") {
            // The dereference relies on containerNamed knowing every name that the IsMember check
            // lets through; a name added there must be known to it as well.
            listMediaCodecs(*media::containerNamed(*container), *asJson);
            return;
        }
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
