#include "imaging/animated_gif.h"

#include "imaging/error.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

extern "C" {
#include <gif_lib.h>
#include <libimagequant.h>
}

namespace imaging {
namespace {

struct LiqAttrFree
{
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
};
struct LiqImageFree
{
    void operator()(liq_image *p) const { liq_image_destroy(p); }
};
struct LiqResultFree
{
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};
struct LiqHistogramFree
{
    void operator()(liq_histogram *p) const { liq_histogram_destroy(p); }
};
using LiqAttr = std::unique_ptr<liq_attr, LiqAttrFree>;
using LiqImage = std::unique_ptr<liq_image, LiqImageFree>;
using LiqResult = std::unique_ptr<liq_result, LiqResultFree>;
using LiqHistogram = std::unique_ptr<liq_histogram, LiqHistogramFree>;

[[noreturn]] void fail(const std::string &message)
{
    throw pictoreel::Error("animated GIF: " + message);
}

// How hard one encoding tries for quality; lower levels give smaller files.
struct Settings
{
    int colours;
    int maxQuality; // libimagequant's 0 to 100
    float dithering;
    // A pixel nearer than this to what is shown (squared distance of the colours) counts as
    // unchanged.
    int tolerance;
};

Settings settingsAt(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    // The upper half spends fewer colours; the lower half also lets small changes go.
    // Light error diffusion: strong dithering costs bytes and likeness on moving pictures.
    if (level >= 0.5) {
        const double u = (level - 0.5) * 2;
        return {int(std::lrint(16 * std::pow(16.0, u))), 100, float(0.2 + 0.1 * u), 0};
    }
    const double v = level * 2;
    const double spread = 12 * (1 - v);
    return {int(std::lrint(4 + 12 * v)), 100, float(0.1 + 0.1 * v),
            int(std::lrint(3 * spread * spread))};
}

// The part of a frame that is drawn: a box, and its pixels with alpha 0 where the shown
// pixel stays.
struct Patch
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<liq_color> pixels;
    bool keepsSome = false;
};

// What the viewer shows so far, as the source colours last drawn at each pixel.
class ShownPicture
{
public:
    ShownPicture(int width, int height)
        : width(width)
        , height(height)
        , shown(std::size_t(width) * std::size_t(height) * 3)
    { }

    // The changes of `frame` (Format_RGB888) against what is shown; an empty patch when
    // none. The first frame is drawn whole.
    Patch changes(const QImage &frame, int tolerance, bool whole)
    {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const uchar *source = frame.constScanLine(y);
            const uchar *seen = shown.data() + std::size_t(y) * std::size_t(width) * 3;
            for (int x = 0; x < width; ++x)
                if (whole || differs(source + 3 * x, seen + 3 * x, tolerance)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        Patch patch;
        if (right < 0)
            return patch;
        patch = {left, top, right - left + 1, bottom - top + 1, {}, false};
        patch.pixels.resize(std::size_t(patch.width) * std::size_t(patch.height));
        liq_color *out = patch.pixels.data();
        for (int y = top; y <= bottom; ++y) {
            const uchar *source = frame.constScanLine(y);
            uchar *seen = shown.data() + std::size_t(y) * std::size_t(width) * 3;
            for (int x = left; x <= right; ++x, ++out) {
                const uchar *s = source + 3 * x;
                if (whole || differs(s, seen + 3 * x, tolerance)) {
                    *out = {s[0], s[1], s[2], 255};
                    std::memcpy(seen + 3 * x, s, 3);
                } else {
                    *out = {0, 0, 0, 0};
                    patch.keepsSome = true;
                }
            }
        }
        return patch;
    }

private:
    static bool differs(const uchar *a, const uchar *b, int tolerance)
    {
        const int r = a[0] - b[0];
        const int g = a[1] - b[1];
        const int bl = a[2] - b[2];
        return r * r + g * g + bl * bl > tolerance;
    }

    int width;
    int height;
    std::vector<uchar> shown;
};

// One frame as the GIF stores it.
struct EncodedFrame
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<GifColorType> palette; // empty: the shared one
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<GifByteType> indices;
    int delay = 0; // hundredths of a second
};

LiqAttr makeAttr(const Settings &settings)
{
    LiqAttr attr(liq_attr_create());
    if (!attr)
        throw std::bad_alloc();
    // The slowest, most careful palettes: each frame is quantised once per encoding.
    liq_set_speed(attr.get(), 1);
    liq_set_max_colors(attr.get(), settings.colours);
    liq_set_quality(attr.get(), 0, settings.maxQuality);
    return attr;
}

LiqImage patchImage(const liq_attr *attr, Patch &patch)
{
    LiqImage image(liq_image_create_rgba(attr, patch.pixels.data(), patch.width, patch.height, 0));
    if (!image)
        fail("a frame of " + std::to_string(patch.width) + " x " + std::to_string(patch.height)
             + " pixels cannot be quantised");
    return image;
}

std::vector<GifColorType> gifPalette(const liq_palette *palette, int *transparent)
{
    std::vector<GifColorType> colours;
    *transparent = NO_TRANSPARENT_COLOR;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color &c = palette->entries[i];
        colours.push_back({c.r, c.g, c.b});
        if (c.a < 128 && *transparent == NO_TRANSPARENT_COLOR)
            *transparent = int(i);
    }
    return colours;
}

void remap(liq_result *result, liq_image *image, EncodedFrame &frame)
{
    frame.indices.resize(std::size_t(frame.width) * std::size_t(frame.height));
    if (liq_write_remapped_image(result, image, frame.indices.data(), frame.indices.size())
        != LIQ_OK)
        fail("a frame cannot be mapped to its palette");
}

// Hundredths of a second each frame is shown, rounded on the running total so the whole
// lasts as long as the frames; never below 2, which viewers take literally.
std::vector<int> delays(const std::vector<double> &durations)
{
    std::vector<int> out;
    double total = 0;
    long long shown = 0;
    for (double duration : durations) {
        total += std::max(duration, 0.0);
        const long long end = std::max(std::llround(total * 100), shown + 2);
        out.push_back(int(std::min(end - shown, 65535LL)));
        shown = end;
    }
    return out;
}

// A frame's own palette, chosen from its patch, and its pixels mapped to it.
void quantiseFrame(Patch &patch, const Settings &settings, EncodedFrame &frame)
{
    const LiqAttr attr = makeAttr(settings);
    const LiqImage image = patchImage(attr.get(), patch);
    liq_result *quantised = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        fail("the colours of a frame cannot be chosen");
    const LiqResult result(quantised);
    liq_set_dithering_level(result.get(), settings.dithering);
    remap(result.get(), image.get(), frame);
    frame.palette = gifPalette(liq_get_palette(result.get()), &frame.transparent);
}

struct Encoding
{
    std::vector<GifColorType> sharedPalette;
    std::vector<EncodedFrame> frames;
};

Encoding quantise(const std::vector<QImage> &frames, const std::vector<int> &frameDelays,
                  bool sharedPalette, const Settings &settings)
{
    const int width = frames.front().width();
    const int height = frames.front().height();
    const LiqAttr attr = makeAttr(settings);
    Encoding encoding;

    // The patches depend only on the frames and the tolerance, so a shared palette is made
    // from one walk over them and applied in a second.
    const auto walk = [&](auto &&take) {
        ShownPicture shown(width, height);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            Patch patch = shown.changes(frames[i], settings.tolerance, i == 0);
            take(i, patch);
        }
    };
    const auto startFrame = [&](std::size_t i, const Patch &patch) -> EncodedFrame * {
        if (patch.width == 0) {
            // Nothing changes: the frame before stays on screen longer.
            encoding.frames.back().delay
                = std::min(encoding.frames.back().delay + frameDelays[i], 65535);
            return nullptr;
        }
        EncodedFrame &frame = encoding.frames.emplace_back();
        frame = {patch.x, patch.y,       patch.width, patch.height, {}, NO_TRANSPARENT_COLOR,
                 {},      frameDelays[i]};
        return &frame;
    };

    if (!sharedPalette) {
        // The patches come in order; their palettes are chosen a batch at a time on every
        // core, which keeps only one batch of patches in memory.
        const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::pair<std::size_t, Patch>> batch;
        const auto quantiseBatch = [&] {
            std::vector<std::exception_ptr> failures(batch.size());
            std::atomic<std::size_t> next {0};
            const auto worker = [&] {
                for (std::size_t k; (k = next++) < batch.size();) {
                    try {
                        quantiseFrame(batch[k].second, settings, encoding.frames[batch[k].first]);
                    } catch (...) {
                        failures[k] = std::current_exception();
                    }
                }
            };
            std::vector<std::thread> pool;
            for (std::size_t t = 1; t < std::min(threads, batch.size()); ++t)
                pool.emplace_back(worker);
            worker();
            for (std::thread &thread : pool)
                thread.join();
            for (const std::exception_ptr &failure : failures)
                if (failure)
                    std::rethrow_exception(failure);
            batch.clear();
        };
        walk([&](std::size_t i, Patch &patch) {
            if (!startFrame(i, patch))
                return;
            batch.emplace_back(encoding.frames.size() - 1, std::move(patch));
            if (batch.size() == 2 * threads)
                quantiseBatch();
        });
        quantiseBatch();
        return encoding;
    }

    const LiqHistogram histogram(liq_histogram_create(attr.get()));
    if (!histogram)
        throw std::bad_alloc();
    walk([&](std::size_t, Patch &patch) {
        if (patch.width == 0)
            return;
        const LiqImage image = patchImage(attr.get(), patch);
        if (liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK)
            fail("the colours of a frame cannot be counted");
    });
    liq_result *quantised = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &quantised) != LIQ_OK)
        fail("the colours of the frames cannot be chosen");
    const LiqResult result(quantised);
    liq_set_dithering_level(result.get(), settings.dithering);
    int transparent = NO_TRANSPARENT_COLOR;
    walk([&](std::size_t i, Patch &patch) {
        EncodedFrame *frame = startFrame(i, patch);
        if (!frame)
            return;
        const LiqImage image = patchImage(attr.get(), patch);
        remap(result.get(), image.get(), *frame);
        // The palette is known once the first frame has been mapped with it.
        if (encoding.sharedPalette.empty())
            encoding.sharedPalette = gifPalette(liq_get_palette(result.get()), &transparent);
        frame->transparent = transparent;
    });
    return encoding;
}

int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// giflib wants a power of two entries.
ColorMapObject *colourMap(std::vector<GifColorType> colours)
{
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    colours.resize(std::size_t(size), GifColorType {0, 0, 0});
    return GifMakeMapObject(size, colours.data());
}

struct ColourMapFree
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapFree>;

bool putFrame(GifFileType *gif, const EncodedFrame &frame)
{
    GraphicsControlBlock control {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frame.delay;
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
        return false;
    const ColourMap local(frame.palette.empty() ? nullptr : colourMap(frame.palette));
    if (!frame.palette.empty() && !local)
        return false;
    if (EGifPutImageDesc(gif, frame.x, frame.y, frame.width, frame.height, false, local.get())
        != GIF_OK)
        return false;
    for (int y = 0; y < frame.height; ++y)
        if (EGifPutLine(gif,
                        const_cast<GifByteType *>(frame.indices.data())
                            + std::size_t(y) * std::size_t(frame.width),
                        frame.width)
            != GIF_OK)
            return false;
    return true;
}

bool putLoop(GifFileType *gif)
{
    static const GifByteType application[] = "NETSCAPE2.0";
    GifByteType loopForEver[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, 11, application) == GIF_OK
        && EGifPutExtensionBlock(gif, 3, loopForEver) == GIF_OK
        && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The file, and how many bytes each frame takes in it.
QByteArray write(const Encoding &encoding, int width, int height,
                 std::vector<qsizetype> *frameBytes = nullptr)
{
    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, appendBytes, &error);
    if (!gif)
        throw std::bad_alloc();
    EGifSetGifVersion(gif, true);
    const ColourMap global(encoding.sharedPalette.empty() ? nullptr
                                                          : colourMap(encoding.sharedPalette));
    bool done = EGifPutScreenDesc(gif, width, height, 8, 0, global.get()) == GIF_OK && putLoop(gif);
    // giflib has written all of a frame once its last row is in.
    for (std::size_t i = 0; done && i < encoding.frames.size(); ++i) {
        const qsizetype before = bytes.size();
        done = putFrame(gif, encoding.frames[i]);
        if (frameBytes)
            frameBytes->push_back(bytes.size() - before);
    }
    if (EGifCloseFile(gif, &error) != GIF_OK)
        done = false;
    if (!done)
        fail("giflib could not write the file");
    return bytes;
}

struct Attempt
{
    double level;
    Encoding encoding;
    QByteArray bytes;
    std::vector<qsizetype> frameBytes;
};

// Frames of two encodings that drew the same patches (no change tolerance, own palettes)
// stand alone, so the larger one's frames can replace the smaller one's, spread evenly,
// until the file just fits.
bool canMix(const Attempt &larger, const Attempt &smaller, bool sharedPalette)
{
    return !sharedPalette && settingsAt(larger.level).tolerance == 0
        && settingsAt(smaller.level).tolerance == 0
        && larger.encoding.frames.size() == smaller.encoding.frames.size();
}

QByteArray mix(const Attempt &larger, const Attempt &smaller, long long target, int width,
               int height)
{
    const std::size_t count = smaller.encoding.frames.size();
    const double share = std::clamp(double(target - smaller.bytes.size())
                                        / double(larger.bytes.size() - smaller.bytes.size()),
                                    0.0, 1.0);
    std::vector<bool> better(count, false);
    long long total = smaller.bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const bool take = std::floor(double(i + 1) * share) > std::floor(double(i) * share);
        const qsizetype extra = larger.frameBytes[i] - smaller.frameBytes[i];
        if (take && total + extra <= target) {
            better[i] = true;
            total += extra;
        }
    }
    Encoding mixed;
    for (std::size_t i = 0; i < count; ++i)
        mixed.frames.push_back(better[i] ? larger.encoding.frames[i] : smaller.encoding.frames[i]);
    return write(mixed, width, height);
}

} // namespace

QByteArray encodeAnimatedGif(const std::vector<QImage> &frames,
                             const std::vector<double> &durations,
                             const AnimatedGifOptions &options)
{
    if (frames.empty())
        fail("there are no frames");
    if (durations.size() != frames.size())
        fail("every frame needs a duration");
    const QSize size = frames.front().size();
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535)
        fail("a frame of " + std::to_string(size.width()) + " x " + std::to_string(size.height())
             + " pixels does not fit a GIF");
    std::vector<QImage> rgb;
    rgb.reserve(frames.size());
    for (const QImage &frame : frames) {
        if (frame.size() != size)
            fail("the frames differ in size");
        rgb.push_back(frame.convertToFormat(QImage::Format_RGB888));
    }
    const std::vector<int> frameDelays = delays(durations);
    const long long target = options.maxBytes;
    const auto encode = [&](double level) {
        Attempt attempt {
            level, quantise(rgb, frameDelays, options.sharedPalette, settingsAt(level)), {}, {}};
        attempt.bytes = write(attempt.encoding, size.width(), size.height(),
                              target > 0 ? &attempt.frameBytes : nullptr);
        if (target <= 0)
            attempt.encoding = {}; // not needed again
        return attempt;
    };

    std::vector<Attempt> tried;
    tried.push_back(encode(1.0));
    if (target <= 0 || tried[0].bytes.size() <= target)
        return tried[0].bytes;

    // Size falls about exponentially as the level drops: each next level is read off the
    // line through the tightest pair of encodings around the target, aiming a little below.
    const double aim = 0.975 * double(target);
    const auto logSize = [](const Attempt &a) { return std::log(double(a.bytes.size())); };
    QByteArray fitting;
    long long smallest = tried[0].bytes.size();
    double step = std::log(4.0); // how much smaller, in log, a level of 1 less makes a file
    for (int pass = 2; pass <= 3; ++pass) {
        const Attempt *above = nullptr;
        const Attempt *below = nullptr;
        for (const Attempt &a : tried) {
            if (a.bytes.size() > target && (!above || a.bytes.size() <= above->bytes.size()))
                above = &a;
            if (a.bytes.size() <= target && (!below || a.bytes.size() > below->bytes.size()))
                below = &a;
        }
        double level = 0;
        if (below)
            level = below->level
                + (above->level - below->level) * (std::log(aim) - logSize(*below))
                    / (logSize(*above) - logSize(*below));
        else
            level = above->level - (logSize(*above) - std::log(aim)) / step;
        level = std::clamp(level, 0.0, 1.0);
        // Taken before the push, which may move the attempts that `above` points into.
        const qsizetype aboveBytes = above->bytes.size();
        tried.push_back(encode(level));
        const Attempt &latest = tried.back();
        smallest = std::min(smallest, (long long)(latest.bytes.size()));
        // A level that changed nothing: the next guess goes further.
        if (latest.bytes.size() > target && latest.bytes.size() >= aboveBytes)
            step /= 4;
        if (latest.bytes.size() <= target) {
            if (latest.bytes.size() > fitting.size())
                fitting = latest.bytes;
            if (fitting.size() >= 0.95 * double(target))
                break;
            for (const Attempt &a : tried)
                if (a.bytes.size() > target && canMix(a, latest, options.sharedPalette)) {
                    QByteArray mixed = mix(a, latest, target, size.width(), size.height());
                    if (mixed.size() <= target && mixed.size() > fitting.size())
                        fitting = mixed;
                }
            if (fitting.size() >= 0.95 * double(target))
                break;
        }
        if (level == 0.0 && latest.bytes.size() > target)
            break;
    }
    if (fitting.isEmpty())
        throw pictoreel::Error("the animated GIF cannot be made as small as "
                               + std::to_string(target) + " bytes: the smallest was "
                               + std::to_string(smallest) + " bytes");
    return fitting;
}

} // namespace imaging
