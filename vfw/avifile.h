#pragma once

// AVI file services: files, streams, editable streams, saving, frame decoding.
// Calls, structures and result codes keep the names and numeric values of the
// platform's AVIFile interface so that callers read the same on every system.

#include "imaging/dib_layout.h"

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the RIFF structures below are laid out as stored in the file");

namespace vfw {

using HRESULT = long;
using FOURCC = std::uint32_t;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return FOURCC(std::uint8_t(a)) | FOURCC(std::uint8_t(b)) << 8 | FOURCC(std::uint8_t(c)) << 16
        | FOURCC(std::uint8_t(d)) << 24;
}

constexpr FOURCC streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');
constexpr FOURCC streamtypeAUDIO = mmioFOURCC('a', 'u', 'd', 's');
constexpr FOURCC streamtypeMIDI = mmioFOURCC('m', 'i', 'd', 's');
constexpr FOURCC streamtypeTEXT = mmioFOURCC('t', 'x', 't', 's');

// The "Full Frames (Uncompressed)" compressor.
constexpr FOURCC comptypeDIB = mmioFOURCC('D', 'I', 'B', ' ');

// Result codes: 0 is success, failures are negative as 32-bit numbers.
constexpr HRESULT makeAviErr(int error)
{
    return HRESULT(std::int32_t(0x80044000u + unsigned(error)));
}
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT AVIERR_UNSUPPORTED = makeAviErr(101);
constexpr HRESULT AVIERR_BADFORMAT = makeAviErr(102);
constexpr HRESULT AVIERR_MEMORY = makeAviErr(103);
constexpr HRESULT AVIERR_INTERNAL = makeAviErr(104);
constexpr HRESULT AVIERR_BADFLAGS = makeAviErr(105);
constexpr HRESULT AVIERR_BADPARAM = makeAviErr(106);
constexpr HRESULT AVIERR_BADSIZE = makeAviErr(107);
constexpr HRESULT AVIERR_BADHANDLE = makeAviErr(108);
constexpr HRESULT AVIERR_FILEREAD = makeAviErr(109);
constexpr HRESULT AVIERR_FILEWRITE = makeAviErr(110);
constexpr HRESULT AVIERR_FILEOPEN = makeAviErr(111);
constexpr HRESULT AVIERR_COMPRESSOR = makeAviErr(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = makeAviErr(113);
constexpr HRESULT AVIERR_READONLY = makeAviErr(114);
constexpr HRESULT AVIERR_NODATA = makeAviErr(115);
constexpr HRESULT AVIERR_BUFFERTOOSMALL = makeAviErr(116);
constexpr HRESULT AVIERR_CANTCOMPRESS = makeAviErr(117);
constexpr HRESULT AVIERR_USERABORT = makeAviErr(198);
constexpr HRESULT AVIERR_ERROR = makeAviErr(199);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(std::int32_t(0x80040154u));

// AVIFileOpen modes.
constexpr unsigned OF_READ = 0x0000;
constexpr unsigned OF_WRITE = 0x0001;
constexpr unsigned OF_READWRITE = 0x0002;
constexpr unsigned OF_SHARE_DENY_WRITE = 0x0020;
constexpr unsigned OF_CREATE = 0x1000;

// Sample flags of AVIStreamWrite and of the file's index.
constexpr std::uint32_t AVIIF_LIST = 0x00000001;
constexpr std::uint32_t AVIIF_KEYFRAME = 0x00000010;
constexpr std::uint32_t AVIIF_NOTIME = 0x00000100;

// AVISTREAMINFO::dwFlags.
constexpr std::uint32_t AVISF_DISABLED = 0x00000001;
constexpr std::uint32_t AVISF_VIDEO_PALCHANGES = 0x00010000;

// AVISaveOptions flags: which choices the compression dialog offers.
constexpr unsigned ICMF_CHOOSE_KEYFRAME = 0x0001;
constexpr unsigned ICMF_CHOOSE_DATARATE = 0x0002;
constexpr unsigned ICMF_CHOOSE_PREVIEW = 0x0004;
constexpr unsigned ICMF_CHOOSE_ALLCOMPRESSORS = 0x0008;

// AVICOMPRESSOPTIONS::dwFlags.
constexpr std::uint32_t AVICOMPRESSF_INTERLEAVE = 0x00000001;
constexpr std::uint32_t AVICOMPRESSF_DATARATE = 0x00000002;
constexpr std::uint32_t AVICOMPRESSF_KEYFRAMES = 0x00000004;
constexpr std::uint32_t AVICOMPRESSF_VALID = 0x00000008;

// Quality: 0 to 10000; this value asks for the compressor's own default.
constexpr std::uint32_t ICQUALITY_DEFAULT = 0xFFFFFFFFu;
constexpr std::uint32_t ICQUALITY_HIGH = 10000;

// The bitmap layout is shared with the picture code.
using imaging::BI_BITFIELDS;
using imaging::BI_RGB;
using imaging::BI_RLE4;
using imaging::BI_RLE8;
using imaging::BITMAPINFOHEADER;
using imaging::RGBQUAD;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct RECT
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct AVISTREAMINFO
{
    FOURCC fccType = 0;
    FOURCC fccHandler = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwCaps = 0;
    std::uint16_t wPriority = 0;
    std::uint16_t wLanguage = 0;
    std::uint32_t dwScale = 0;
    std::uint32_t dwRate = 0; // samples per second = dwRate / dwScale
    std::uint32_t dwStart = 0;
    std::uint32_t dwLength = 0; // in samples
    std::uint32_t dwInitialFrames = 0;
    std::uint32_t dwSuggestedBufferSize = 0;
    std::uint32_t dwQuality = 0;
    std::uint32_t dwSampleSize = 0; // 0: samples vary in size
    RECT rcFrame;
    std::uint32_t dwEditCount = 0;
    std::uint32_t dwFormatChangeCount = 0;
    char szName[64] = {};
};

#pragma pack(push, 1)
struct WAVEFORMATEX
{
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0; // extra format bytes that follow
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct AVICOMPRESSOPTIONS
{
    FOURCC fccType = 0;
    FOURCC fccHandler = 0; // the compressor; 0 keeps the stream as it is
    std::uint32_t dwKeyFrameEvery = 0;
    std::uint32_t dwQuality = 0; // 0 to 10000, or ICQUALITY_DEFAULT
    std::uint32_t dwBytesPerSecond = 0;
    std::uint32_t dwFlags = 0; // AVICOMPRESSF_*
    void *lpFormat = nullptr;
    std::uint32_t cbFormat = 0;
    void *lpParms = nullptr;
    std::uint32_t cbParms = 0;
    std::uint32_t dwInterleaveEvery = 0;
};

class AviFile;
class AviStream;
class GetFrame;
using PAVIFILE = AviFile *;
using PAVISTREAM = AviStream *;
using PGETFRAME = GetFrame *;

// Progress of AVISaveV in percent; a nonzero result stops the save.
using AVISAVECALLBACK = long (*)(int percent);

// Our services need no set-up and hold nothing between calls: these do nothing, and stay
// only so that callers keep the platform's pairing (one pair per user, calls nest).
void AVIFileInit();
void AVIFileExit();

// Opens for reading (OF_READ), or with OF_WRITE | OF_CREATE makes or empties the file.
// The handler is chosen by extension (".avi", ".wav"), else by content; `handler` must be null.
HRESULT AVIFileOpen(PAVIFILE *file, const char *fileName, unsigned mode, const void *handler);
unsigned long AVIFileAddRef(PAVIFILE file);
// Returns the references left; the file is finished and closed when none are.
unsigned long AVIFileRelease(PAVIFILE file);

// The stream `index` among those of type `type` (0: any type), with a new reference.
HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM *stream, FOURCC type, long index);
HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM *stream, const AVISTREAMINFO *info);

unsigned long AVIStreamRelease(PAVISTREAM stream);

HRESULT AVIStreamInfo(PAVISTREAM stream, AVISTREAMINFO *info, long infoSize);
HRESULT AVIStreamSetFormat(PAVISTREAM stream, long position, const void *format, long formatSize);
// With `format` null, stores the size the format needs in *formatSize.
HRESULT AVIStreamReadFormat(PAVISTREAM stream, long position, void *format, long *formatSize);
HRESULT AVIStreamWrite(PAVISTREAM stream, long start, long samples, const void *buffer,
                       long bufferSize, std::uint32_t flags, long *samplesWritten,
                       long *bytesWritten);
// Whole samples from `start`; with `buffer` null, reports the bytes that would be read.
HRESULT AVIStreamRead(PAVISTREAM stream, long start, long samples, void *buffer, long bufferSize,
                      long *bytesRead, long *samplesRead);
long AVIStreamStart(PAVISTREAM stream);
long AVIStreamLength(PAVISTREAM stream);
bool AVIStreamIsKeyFrame(PAVISTREAM stream, long position);
// Milliseconds from the stream's start, sample * dwScale * 1000 / dwRate, and the sample at a
// time, milliseconds * dwRate / (dwScale * 1000): truncated toward zero (the sample rounded up
// for sound, whose rate is 1000 or more samples a second); -1 for a bad stream or a zero
// divisor. A result beyond the range of long is held at its end, never wrapped.
long AVIStreamSampleToTime(PAVISTREAM stream, long sample);
long AVIStreamTimeToSample(PAVISTREAM stream, long milliseconds);

// A decoder for a video stream; `wanted` must be null (frames come as 24 bits when decoded,
// or at the stream's own depth when uncompressed).
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER *wanted);
// Frame `position` as a packed DIB (header, biClrUsed colours, pixels), valid until the next
// call on the same decoder; null past the end or when the frame cannot be decoded.
const void *AVIStreamGetFrame(PGETFRAME getFrame, long position);
HRESULT AVIStreamGetFrameClose(PGETFRAME getFrame);

// A stream sharing the source's data that outlives the source stream and its file.
HRESULT CreateEditableStream(PAVISTREAM *editable, PAVISTREAM source);

// Asks the compression provider (see codecs.h) to fill options[i] for each stream; false when
// it cancels or none is set. `window` is unused.
bool AVISaveOptions(void *window, unsigned flags, int streamCount, PAVISTREAM *streams,
                    AVICOMPRESSOPTIONS **options);

// Writes a new AVI file from the streams; options[i] null or with fccHandler 0 copies stream
// i as it is. Written beside the output and renamed into place only on success.
HRESULT AVISaveV(const char *fileName, const void *handler, AVISAVECALLBACK callback,
                 int streamCount, PAVISTREAM *streams, AVICOMPRESSOPTIONS **options);

// Size at which the writer closes one RIFF part and starts the next (OpenDML). Tests lower
// it to exercise AVI 2.0 files without writing gigabytes.
constexpr std::uint64_t defaultRiffPartLimit = 1ull << 30;
void setRiffPartLimit(std::uint64_t bytes);
std::uint64_t riffPartLimit();

} // namespace vfw
