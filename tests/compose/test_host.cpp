/*
 * Plays the user's part in the compression choice: while the object lives it is the installed vfw
 * provider, and its destructor clears that slot. Each request is recorded before it is answered,
 * so cancelled calls count too.
 */
#include "tests/compose/test_host.h"

TestCompression::TestCompression(std::string codecId)
    : codecId(std::move(codecId))
{
    vfw::setCompressionProvider(this);
}

TestCompression::~TestCompression()
{
    vfw::setCompressionProvider(nullptr);
}

bool TestCompression::chooseOptions(vfw::PAVISTREAM, unsigned flags,
                                    vfw::AVICOMPRESSOPTIONS &options)
{
    ++calls;
    flagsAsked = flags;
    const bool zeroed = options.fccType == 0 && options.fccHandler == 0
        && options.dwKeyFrameEvery == 0 && options.dwQuality == 0 && options.dwBytesPerSecond == 0
        && options.dwFlags == 0 && !options.lpFormat && options.cbFormat == 0 && !options.lpParms
        && options.cbParms == 0 && options.dwInterleaveEvery == 0;
    // Once one request arrives with a filled field this stays false, whatever later requests
    // bring.
    optionsCameZeroed = optionsCameZeroed && zeroed;
    if (codecId.empty())
        return false;
    const vfw::CodecInfo *codec = vfw::findCompressor(codecId);
    if (!codec)
        return false;
    options.fccType = vfw::streamtypeVIDEO;
    options.fccHandler = codec->fourcc;
    // A negative quality becomes the default marker, while 4000 is passed on as 4000.
    options.dwQuality = quality < 0 ? vfw::ICQUALITY_DEFAULT : std::uint32_t(quality);
    options.dwFlags = vfw::AVICOMPRESSF_VALID;
    return true;
}
