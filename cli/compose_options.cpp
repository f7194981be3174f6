/*
 * Declares every option of compose, turns the parsed values into settings, and refuses
 * combinations that cannot work. Single values are checked by the parser, while rules that span
 * several options or need the frame size are checked by the functions called afterwards. Usage
 * mistakes leave as CLI::ValidationError and a frame that cannot be taken as pictoreel::Error. The
 * compression choice is answered last, from the same options object, which must therefore outlive
 * the provider that refers to it.
 */
#include "cli/compose_options.h"

#include "compose/composition.h"
#include "compose/stream_timing.h"
#include "imaging/error.h"
#include "vfw/dib.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>

// The parser keeps references to the fields of options, so that object must stay in place until
// parsing is over.
CLI::Option *addComposeOptions(CLI::App &command, ComposeOptions &options)
{
    command.add_option("--fps", options.framesPerSecond, "Frames per second (default 24)");
    command.add_option("--size", options.size,
                       "Frame size WIDTHxHEIGHT (default: the size of the last picture read)");
    command.add_option("--bits", options.pixelBits, "Bits per pixel (default 24)")
        ->check(CLI::IsMember({1, 4, 8, 24}));
    command.add_flag("--no-stretch", options.noStretch,
                     "Place pictures unscaled at the top-left corner instead of stretching "
                     "(as --fit topleft)");
    command
        .add_option("--fit", options.fit,
                    "How pictures fill the frame: stretch (default, shape ignored), topleft "
                    "(unscaled at the top-left corner), pad (whole, centred on black bars), "
                    "pad-blur (whole, over a blurred copy), crop (filling it, the middle shown)")
        ->check(CLI::IsMember({"stretch", "topleft", "pad", "pad-blur", "crop"}));
    command.add_option("--repeat", options.repeat,
                       "Every picture appears N times, whatever its own count");
    command.add_option("--wave", options.waveFile,
                       "Sound file whose first stream is added (the first of the sound list)");
    auto *codec = command.add_option(
        "--codec", options.codec,
        "Compressor id of `pictoreel-cli codecs` (default raw for AVI, h264 for MP4/MOV/MKV, "
        "vp9 for WebM), in any case; none saves an AVI without compression options");
    // Changes the id itself before it is stored, so the later comparisons with "none" and the
    // compressor lookups can expect lower case.
    codec->transform(CLI::Validator(
        [](std::string &id) {
            // The parameter is unsigned char because std::tolower is undefined for negative
            // values, which a plain char may hold.
            std::transform(id.begin(), id.end(), id.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            // An empty string tells the parser that the value is accepted.
            return std::string();
        },
        std::string(), "lower case"));
    command.add_option("--quality", options.quality, "Quality 0-100")->check(CLI::Range(0, 100));
    command.add_option("--keyframes", options.keyFrames, "A key frame every N frames")
        ->check(CLI::NonNegativeNumber);
    // The upper limit keeps the later conversion to bytes within 32 bits: 4194303 * 1024 is
    // 4294966272, while one more kilobyte would reach 2^32 and wrap to 0.
    command.add_option("--datarate", options.dataRate, "Data rate in kilobytes per second")
        ->check(CLI::Range(0, 4194303));
    command.add_flag("--gif-timing", options.gifTiming,
                     "GIF frames keep their own timing: each shows as long as its delay "
                     "(0 counts as 0.1 s), unless a count or seconds are given");
    command.add_flag("--match-sound", options.matchSound,
                     "Share the frames out so that the video lasts as long as the sound list");
    command
        .add_option("--sort", options.sort,
                    "Order of the pictures: given (default), natural (img2 before img10) or "
                    "taken (by the EXIF time the photo was taken, to the sub-second and with "
                    "its time zone; photos without one after, in natural order)")
        ->check(CLI::IsMember({"given", "natural", "taken"}));
    addMotionOptions(command, options.motion);
    addRecipeOption(command, options.recipe);
    addMediaOptions(command, options.media);
    addPhotoOptions(command, options.photo);
    command.add_flag("--quiet", options.quiet, "No progress line and no summary");
    command
        .add_option("-o,--output", options.output,
                    "The video file to write, exactly this name; .mp4, .m4v, .mov, .mkv and "
                    ".webm choose their container, .gif makes a looping animated GIF (no "
                    "sound), any other name is an AVI file")
        ->required();
    command.add_option(
        "PICTURE[:COUNT|@SECONDS]", options.pictures,
        "BMP, JPEG, GIF, PNG, WebP, TIFF, HEIC or AVIF pictures, each with an optional "
        "repetition count or a time in seconds (a.jpg@2.5); required unless "
        "--recipe lists them");
    // The codec field has a default, so its value cannot tell a typed raw from none given; the
    // option's count can.
    return codec;
}

void applyFit(const ComposeOptions &options, compose::ProprietesAvi &settings)
{
    // Both options together are accepted when they agree, as in --no-stretch --fit topleft.
    if (options.noStretch && options.fit && *options.fit != "topleft")
        throw CLI::ValidationError("--no-stretch",
                                   "places pictures at the top-left; it cannot go with --fit "
                                       + *options.fit);
    const std::string fit = options.noStretch ? "topleft" : options.fit.value_or("stretch");
    // Only topleft turns scaling off. The pad and crop modes scale as well, so they keep
    // StretchToFrame on and differ in Proportions alone.
    settings.StretchToFrame = fit != "topleft";
    settings.Proportions = fit == "pad" ? compose::KeepProportions::Bars
        : fit == "pad-blur"             ? compose::KeepProportions::BlurredBars
        : fit == "crop"                 ? compose::KeepProportions::Crop
                                        : compose::KeepProportions::No;
}

// Throws for an empty text too, so the empty default of --size must not be passed in.
std::pair<std::int32_t, std::int32_t> parseFrameSize(const std::string &size)
{
    // Nine digits at most keep each side within 32 bits, as 999999999 is below 2147483647. Signs
    // and spaces do not match; zero does, and is left to later checks.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})x([0-9]{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(size));
    if (!match.hasMatch())
        throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, got " + size);
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

void applyRunOptions(const ComposeOptions &options, compose::ProprietesAvi &settings)
{
    // Comes first because the test below reads WaveFile, which this call fills from either --wave
    // or the first --sound.
    applySoundOptions(options.media, options.waveFile, settings);
    if (options.matchSound && settings.WaveFile.isEmpty())
        throw CLI::ValidationError("--match-sound", "needs a sound: --wave or --sound");
    settings.PixelBits = options.pixelBits;
    // Giving --repeat at all turns the common count on, even with 1; without it, SameCount is 1
    // and AllSame is off.
    settings.AllSame = options.repeat.has_value();
    settings.SameCount = options.repeat.value_or(1);
    settings.GifOwnTiming = options.gifTiming;
    settings.MatchSoundLength = options.matchSound;
    applyMotionOptions(options.motion, settings);
}

// The word none stands for saving without compression options and is no compressor, so it is let
// through before the lookup.
void checkCodec(const std::string &codec)
{
    if (codec != "none" && !vfw::findCompressor(codec))
        throw CLI::ValidationError("--codec",
                                   "unknown codec " + codec + " (see pictoreel-cli codecs)");
}

void checkFrameSize(const ComposeOptions &options, bool avi, std::int32_t width,
                    std::int32_t height)
{
    // The general limit holds for every container and codec, so it is tested before the return for
    // files that use no AVI compressor.
    if (std::optional<std::string> tooLarge = vfw::frameLimitProblem(width, height)) {
        (*tooLarge)[0] = 'A';
        throw pictoreel::Error(*tooLarge);
    }
    if (!avi || options.codec == "none")
        return;
    // The lookup is dereferenced directly, so checkCodec must have accepted the codec before this
    // runs. The depth matters too, as the compressor's size rule is tested together with the bits
    // per pixel.
    if (const auto problem = vfw::frameSizeProblem(*vfw::findCompressor(options.codec), width,
                                                   height, options.pixelBits))
        throw pictoreel::Error(*problem);
}

// Needed only when time is counted in seconds, so the frame rate limits are tested here and not by
// the parser, and the message names the options that lead here.
std::uint32_t scaleOf(const ComposeOptions &options)
{
    if (options.framesPerSecond < compose::minimumFramesPerSecond
        || options.framesPerSecond > compose::maximumFramesPerSecond)
        throw CLI::ValidationError("--fps",
                                   "must be 1 to 1999 with @SECONDS, --gif-timing or "
                                   "--match-sound");
    return compose::streamScale(options.framesPerSecond);
}

// Returns false for none, leaving chosen untouched, and true once the structure is filled. The
// flags are added to those already present.
bool OptionsCompression::chooseOptions(vfw::PAVISTREAM, unsigned, vfw::AVICOMPRESSOPTIONS &chosen)
{
    if (options.codec == "none")
        return false;
    chosen.fccType = vfw::streamtypeVIDEO;
    // Relies on checkCodec having accepted the id, as the lookup result is not tested.
    chosen.fccHandler = vfw::findCompressor(options.codec)->fourcc;
    // The percentage is scaled by 100, so 75 becomes 7500; without --quality the compressor's
    // default is asked for.
    chosen.dwQuality
        = options.quality ? std::uint32_t(*options.quality) * 100 : vfw::ICQUALITY_DEFAULT;
    // The flag goes with the value: it is set only when --keyframes was given, and a given 0 sets
    // it too.
    if (options.keyFrames) {
        chosen.dwKeyFrameEvery = std::uint32_t(*options.keyFrames);
        chosen.dwFlags |= vfw::AVICOMPRESSF_KEYFRAMES;
    }
    if (options.dataRate) {
        // Kilobytes count 1024 bytes here, so 500 becomes 512000.
        chosen.dwBytesPerSecond = std::uint32_t(*options.dataRate) * 1024;
        chosen.dwFlags |= vfw::AVICOMPRESSF_DATARATE;
    }
    chosen.dwFlags |= vfw::AVICOMPRESSF_VALID;
    return true;
}
