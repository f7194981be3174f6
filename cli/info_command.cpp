/*
 * Registers the info subcommand, which describes a file's streams as one JSON document on standard
 * output. printInfo() opens the file, walks its streams by index and collects each one's header,
 * its format and, where there is a media index, the container's own details. The document is
 * printed only when complete, so an error on the way leaves no partial JSON. The file and stream
 * handles are given to owning pointers as soon as they are obtained, which releases them on errors
 * too.
 */
#include "cli/info_command.h"

#include "imaging/error.h"
#include "vfw/avifile.h"
#include "vfw/handle_ptr.h"
#include "vfw/media_file.h"
#include "vfw/result_text.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>
#include <string>

namespace {

using nlohmann::json;

// A FourCC as text; codes that are not printable ASCII are shown in hex.
std::string fourccText(vfw::FOURCC code)
{
    // Zero means no code and gives an empty string; the loop below would show it as 0x00000000.
    if (code == 0)
        return "";
    std::string text;
    // The first character sits in the lowest byte: 0x73646976 gives 0x76, 0x69, 0x64, 0x73, which
    // is "vids".
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((code >> shift) & 0xFF);
        // One unprintable byte turns the whole code into hex, dropping the characters gathered so
        // far. Bytes from 0x80 up fail one of the two tests whether char is signed or not. The
        // result is therefore plain ASCII, which the JSON output needs, as dump() throws on
        // invalid UTF-8.
        if (c < 0x20 || c > 0x7E) {
            // Room for "0x", eight digits and the closing null.
            char hex[11];
            std::snprintf(hex, sizeof hex, "0x%08X", code);
            return hex;
        }
        text += c;
    }
    return text;
}

// The BI_ values are small numbers, not character codes. BI_RGB is 0, which fourccText() would
// turn into an empty string.
std::string compressionText(std::uint32_t compression)
{
    switch (compression) {
    case vfw::BI_RGB:
        return "BI_RGB";
    case vfw::BI_RLE8:
        return "BI_RLE8";
    case vfw::BI_RLE4:
        return "BI_RLE4";
    case vfw::BI_BITFIELDS:
        return "BI_BITFIELDS";
    default:
        return fourccText(compression);
    }
}

// Asks for the format's size with a null buffer, then reads it into one of that size. A format
// that cannot be read, is shorter than its header or belongs to another stream type gives an empty
// object.
json formatJson(vfw::PAVISTREAM stream, const vfw::AVISTREAMINFO &info)
{
    long size = 0;
    vfw::AVIStreamReadFormat(stream, 0, nullptr, &size);
    // A negative size is taken as 0, since the conversion to size_t would make it enormous.
    std::vector<std::uint8_t> bytes(std::size_t(std::max(size, 0L)));
    if (vfw::AVIStreamReadFormat(stream, 0, bytes.data(), &size) != vfw::AVIERR_OK)
        return json::object();
    if (info.fccType == vfw::streamtypeVIDEO && bytes.size() >= sizeof(vfw::BITMAPINFOHEADER)) {
        vfw::BITMAPINFOHEADER header;
        // Copied out because the byte buffer may be shorter-lived and differently aligned than the
        // header; the size test above keeps the copy inside the buffer.
        std::memcpy(&header, bytes.data(), sizeof header);
        return {{"width", header.biWidth},
                {"height", header.biHeight},
                {"bitcount", header.biBitCount},
                {"compression", compressionText(header.biCompression)},
                {"sizeimage", header.biSizeImage},
                {"clrused", header.biClrUsed}};
    }
    if (info.fccType == vfw::streamtypeAUDIO && bytes.size() >= sizeof(vfw::WAVEFORMATEX)) {
        vfw::WAVEFORMATEX wave;
        std::memcpy(&wave, bytes.data(), sizeof wave);
        return {{"formattag", wave.wFormatTag},         {"channels", wave.nChannels},
                {"samplespersec", wave.nSamplesPerSec}, {"avgbytespersec", wave.nAvgBytesPerSec},
                {"blockalign", wave.nBlockAlign},       {"bitspersample", wave.wBitsPerSample}};
    }
    return json::object();
}

// A video read through libavformat: what its own container says.
json mediaJson(const media::VideoIndex &video)
{
    // "sound" is null when there is no sound codec, so the key is present either way.
    return {{"container", video.container},
            {"codec", video.codec},
            {"frames", video.frameCount()},
            {"rate", video.meanRate()},
            {"duration", video.duration},
            {"width", video.width()},
            {"height", video.height()},
            {"rotation", video.rotation},
            {"colour",
             {{"space", video.colourSpace},
              {"primaries", video.colourPrimaries},
              {"transfer", video.colourTransfer},
              {"range", video.colourRange}}},
            {"sound", video.soundCodec.empty() ? json(nullptr) : json(video.soundCodec)}};
}

void printInfo(const std::string &fileName, bool asJson)
{
    vfw::PAVIFILE opened = nullptr;
    const vfw::HRESULT result = vfw::AVIFileOpen(&opened, fileName.c_str(), vfw::OF_READ, nullptr);
    // For other containers, libavformat's reading says why.
    if (result == vfw::REGDB_E_CLASSNOTREG)
        media::indexVideo(fileName);
    // Also reached if indexVideo() returns without throwing, so a failed open never goes on to the
    // streams.
    if (result != vfw::AVIERR_OK)
        throw pictoreel::Error("cannot read " + fileName + ": "
                               + vfw::resultText(result, vfw::FailedStep::OpenForReading));
    const vfw::FilePtr file(opened);
    json streams = json::array();
    vfw::PAVISTREAM got = nullptr;
    // Type 0 asks for streams of any type, and the first index that yields no stream ends the
    // walk.
    for (long i = 0; vfw::AVIFileGetStream(file.get(), &got, 0, i) == vfw::AVIERR_OK; ++i) {
        const vfw::StreamPtr stream(got);
        vfw::AVISTREAMINFO info;
        vfw::AVIStreamInfo(stream.get(), &info, sizeof info);
        const vfw::RECT &frame = info.rcFrame;
        // Rate divided by scale is the number of samples per second: 30000 over 1001 is about
        // 29.97 frames. "frame" lists left, top, right, bottom.
        streams.push_back({{"index", i},
                           {"type", fourccText(info.fccType)},
                           {"handler", fourccText(info.fccHandler)},
                           {"scale", info.dwScale},
                           {"rate", info.dwRate},
                           {"start", info.dwStart},
                           {"length", info.dwLength},
                           {"samplesize", info.dwSampleSize},
                           {"frame", {frame.left, frame.top, frame.right, frame.bottom}},
                           {"format", formatJson(stream.get(), info)}});
        // Null for a stream without a media index, whose entry then has no "video" key.
        if (const media::VideoIndex *video = vfw::mediaVideoIndex(stream.get()))
            streams.back()["video"] = mediaJson(*video);
    }
    const json document = {{"streams", streams}};
    std::cout << (asJson ? document.dump() : document.dump(2)) << '\n';
}

} // namespace

void addInfoCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand("info", "Describe the streams of a video or WAV file");
    // Shared with the callback, because CLI11 fills both values after this function has returned.
    auto fileName = std::make_shared<std::string>();
    auto asJson = std::make_shared<bool>(false);
    command->add_flag("--json", *asJson, "One JSON object on one line");
    command->add_option("FILE", *fileName, "The file to describe")->required();
    command->callback([fileName, asJson] { printInfo(*fileName, *asJson); });
}
