#include "cli/codecs_command.h"

#include "vfw/codecs.h"

#include <iostream>

void addCodecsCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand("codecs",
                                       "List the video compressors, one per line: "
                                       "id, FourCC, name, lossless or lossy");
    command->callback([] {
        for (const vfw::CodecInfo &codec : vfw::availableCompressors()) {
            std::string fourcc;
            for (int shift = 0; shift < 32; shift += 8)
                fourcc += char((codec.fourcc >> shift) & 0xFF);
            std::cout << codec.id << '\t' << fourcc << '\t' << codec.name << '\t'
                      << (codec.lossless ? "lossless" : "lossy") << '\n';
        }
    });
}
