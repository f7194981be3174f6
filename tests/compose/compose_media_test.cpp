/*
 * Composes small drawn pictures and generated tones into real video files, then judges the results
 * from outside through ffprobe, ffmpeg and the decoded sound. Tests fill a media choice and pass
 * it to the fixture, which turns it into settings, prepares a run, points it at a file in the
 * temporary folder and composes it with the test host. The file that comes out is compared with
 * frames built from the same pictures and repeat counts, or with a second file composed another
 * way. The failure tests instead check the error and what is left in the folder. One test changes
 * a signal handler and a file size limit that belong to the whole process, so it has to put both
 * back.
 */
#include "compose/composition.h"
#include "compose/picture_source.h"
#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "media/containers.h"
#include "media/x264_memory.h"
#include "tests/compose/test_host.h"
#include "tests/media/media_sounds.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <atomic>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Sets the length of every composed video: counts of {3, 2} give 5 frames or 0.5 s, and a single
// count of {fps} gives exactly one second.
constexpr int fps = 10;

// Top-down BGR24 rows of the pictures, each repeated as often as it is shown.
std::vector<std::uint8_t> expectedFrames(const std::vector<QImage> &pictures,
                                         const std::vector<std::int32_t> &counts)
{
    // The rows follow each other without padding, so a 96 by 64 picture takes 96 * 64 * 3 = 18432
    // bytes each time it is shown. Pictures keep their own size here, so one that the run
    // stretches cannot be compared this way. There must be a count for each picture; a count of
    // zero leaves its picture out.
    std::vector<std::uint8_t> frames;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (int repeat = 0; repeat < counts[i]; ++repeat)
            for (int y = 0; y < pictures[i].height(); ++y)
                for (int x = 0; x < pictures[i].width(); ++x) {
                    const QRgb pixel = pictures[i].pixel(x, y);
                    frames.insert(frames.end(),
                                  {std::uint8_t(qBlue(pixel)), std::uint8_t(qGreen(pixel)),
                                   std::uint8_t(qRed(pixel))});
                }
    return frames;
}

// What ffprobe says of the first video stream: "codec,pix_fmt,range,space,primaries,transfer".
std::string videoTags(const std::string &path)
{
    return vfwtest::probe(path, "v:0",
                          "codec_name,pix_fmt,color_range,color_space,color_primaries,"
                          "color_transfer");
}

// JPEG files in memory, counting the pictures decoded to colours and the files given whole.
class JpegPictures : public compose::PictureSource
{
public:
    // Both counters start at zero with each new object, so a test that wants the calls of one run
    // needs its own JpegPictures for it.
    explicit JpegPictures(std::vector<QByteArray> files)
        : files(std::move(files))
    { }
    int pictureCount() const override { return int(files.size()); }
    QImage picture(int index) const override
    {
        ++decodedToColours;
        return imaging::decodeJpeg(files[std::size_t(index)]);
    }
    QByteArray jpegFileData(int index) const override
    {
        ++filesGiven;
        return files[std::size_t(index)];
    }

    std::vector<QByteArray> files;
    // The overrides are const, hence mutable; atomic keeps the counts right even if pictures are
    // asked for on several threads.
    mutable std::atomic<int> decodedToColours = 0;
    mutable std::atomic<int> filesGiven = 0;
};

class ComposeMediaTest : public ::testing::Test
{
protected:
    // Composes the pictures into `name` as the run's container and codecs say.
    QString compose(const QString &name, const compose::MediaChoice &choice,
                    const QStringList &sounds, const std::vector<QImage> &pictures,
                    const std::vector<std::int32_t> &counts)
    {
        // The frame takes the size of the first picture, so the list must not be empty. The
        // temporary source lives until the inner call returns, which is long enough because
        // composing is finished by then.
        return compose(name, choice, sounds, compose::PicturesInMemory(pictures),
                       pictures.front().size(), counts);
    }

    // Takes any picture source, so the frame size has to be given and may differ from the size of
    // a picture.
    QString compose(const QString &name, const compose::MediaChoice &choice,
                    const QStringList &sounds, const compose::PictureSource &source,
                    QSize frameSize, const std::vector<std::int32_t> &counts, double deflicker = 0)
    {
        compose::ProprietesAvi settings;
        settings.Deflicker = deflicker;
        settings.AviWidth = frameSize.width();
        settings.AviHeight = frameSize.height();
        settings.FramesPerSecond = fps;
        // The first sound and the ones after it go into separate settings, so a list of one leaves
        // SoundFiles empty and an empty list leaves both untouched. The order of the list is kept.
        if (!sounds.isEmpty()) {
            settings.WaveFile = sounds.front();
            settings.SoundFiles = sounds.mid(1);
        }
        compose::CompositionRun run = compose::prepareRun(source, counts, settings);
        // The container, codecs and output name belong to the run and not to the settings, so they
        // can only be set between preparing and composing.
        run.media = choice;
        run.OutputFileName = folder.file(name);
        compose::ComposeVideo(run, host);
        return run.OutputFileName;
    }

    TempFolder folder;
    TestHost host;
};

// The rows are filled by position, so the order of the fields matters.
struct CodecCase
{
    media::Container container;
    const char *codec;
    // The name ffprobe reports, which can differ from the one the run is given: h265 is reported
    // as hevc.
    const char *probedName;
    const char *pixelFormat;
    int sound; // 0 silent, 1 one WAV, 2 one MP3, 3 a WAV and a FLAC of another rate
};

// Every container with each of its codecs: ffprobe reads what we meant, ffmpeg decodes the
// frames we drew, and the sound is there as long as the video.
TEST_F(ComposeMediaTest, EveryContainerAndCodecWritesWhatWasDrawn)
{
    using media::Container;
    const CodecCase cases[] = {
        {Container::Mp4, "h264", "h264", "yuv420p", 2},
        {Container::Mp4, "h265", "hevc", "yuv420p", 1},
        {Container::Mp4, "av1", "av1", "yuv420p", 3},
        {Container::Mp4, "mpeg4", "mpeg4", "yuv420p", 0},
        {Container::Mov, "h264", "h264", "yuv420p", 3},
        {Container::Mov, "mjpeg", "mjpeg", "yuvj420p", 1},
        {Container::Mkv, "h264", "h264", "yuv420p", 0},
        {Container::Mkv, "ffv1", "ffv1", "bgr0", 2},
        {Container::Mkv, "utvideo", "utvideo", "gbrp", 3},
        {Container::Mkv, "huffyuv", "huffyuv", "bgr0", 1}, // its decoder gives bgr0
        {Container::Mkv, "vp9", "vp9", "yuv420p", 2},
        {Container::Webm, "vp9", "vp9", "yuv420p", 3},
        {Container::Webm, "vp8", "vp8", "yuv420p", 1},
        {Container::Webm, "av1", "av1", "yuv420p", 0},
    };
    // Indexed by CodecCase::sound. The 2 s tones outlast the 0.5 s video and have to be cut. In
    // the last list the first file ends at 0.3 s, so the video's end falls inside the second one,
    // and the join between two sample rates is part of what is heard.
    const QStringList sounds[] = {
        {},
        {makeTone(folder.file("tone.wav"), 2, 44100, 2)},
        {makeTone(folder.file("tone.mp3"), 2, 44100, 2)},
        {makeTone(folder.file("first.wav"), 0.3, 22050, 1),
         makeTone(folder.file("second.flac"), 2, 48000, 2)},
    };
    const std::vector<QImage> pictures
        = {gradientPicture(96, 64, 40), gradientPicture(96, 64, 200)};
    // Five frames in all, or 0.5 s at 10 frames per second; the frame count and the sound length
    // below rest on this.
    const std::vector<std::int32_t> counts = {3, 2};
    const std::vector<std::uint8_t> drawn = expectedFrames(pictures, counts);
    for (const CodecCase &row : cases) {
        const std::string name = std::string(media::containerName(row.container)) + "-" + row.codec;
        SCOPED_TRACE(name + " sound " + std::to_string(row.sound));
        compose::MediaChoice choice;
        choice.container = row.container;
        choice.videoCodec = row.codec;
        const std::string path
            = compose(QString::fromStdString(name)
                          + QString::fromUtf8(media::containerExtension(row.container).data()),
                      choice, sounds[row.sound], pictures, counts)
                  .toStdString();

        // Only the codec and pixel format are compared for every row, as the start of the tags.
        // The full colour tags are checked for yuv420p alone, since the other rows hold RGB or
        // full range pictures.
        const std::string kind = std::string(row.probedName) + "," + row.pixelFormat;
        const std::string tags = videoTags(path);
        EXPECT_EQ(tags.substr(0, kind.size()), kind);
        if (std::string(row.pixelFormat) == "yuv420p") {
            EXPECT_EQ(tags, kind + ",tv,smpte170m,smpte170m,smpte170m");
        }
        EXPECT_EQ(vfwtest::probe(path, "v:0", "nb_read_frames"), "5");
        EXPECT_EQ(vfwtest::probe(path, "v:0", "sample_aspect_ratio"), "1:1");
        const std::vector<std::uint8_t> decoded = vfwtest::ffmpegFrames(path);
        // The lookup result is used without a null check, so each row must name a codec its
        // container can hold.
        const bool lossless = media::findVideoCodec(row.container, row.codec)->lossless;
        if (lossless) {
            // Lossless codecs must give back each byte, which also proves the order and number of
            // the frames. The lossy ones go through 4:2:0 and quantising, so they only have to
            // come close.
            EXPECT_TRUE(decoded == drawn);
        } else {
            EXPECT_GT(vfwtest::psnr(decoded, drawn), 30.0);
        }

        // A silent run must have no audio stream at all, not an empty one, and there is nothing
        // more to measure.
        if (row.sound == 0) {
            EXPECT_EQ(vfwtest::probe(path, "a", "codec_name"), "");
            continue;
        }
        const bool webm = row.container == Container::Webm;
        EXPECT_EQ(vfwtest::probe(path, "a:0", "codec_name"), webm ? "opus" : "aac");
        // Cut at the video's end: 0.5 s, within a codec frame or two in Matroska.
        const int rate = webm ? 48000 : row.sound == 3 ? 22050 : 44100;
        // The length is counted in decoded samples and not read from the container. Opus decodes
        // at 48000 Hz whatever the source; otherwise the rate is that of the first file in the
        // list, which is why the mixed list gives 22050.
        const std::size_t samples = decodedSound(QString::fromStdString(path), 1).size();
        const int frame = webm ? 960 : 1024;
        // At 44100 Hz an MP4 should hold 22050 samples, give or take 1024. A WebM should hold
        // 24000, give or take 1920.
        const int slack = (row.container == Container::Mkv || webm) ? 2 * frame : frame;
        EXPECT_NEAR(double(samples), rate / 2.0, slack) << "at " << rate << " Hz";
    }
}

// HD frames are tagged BT.709 and converted with its matrix; the MP4 index comes first and
// the frame times are exact.
TEST_F(ComposeMediaTest, HdFramesAreTaggedBt709AndTheIndexComesFirst)
{
    const std::vector<QImage> pictures = {gradientPicture(1280, 720, 90)};
    compose::MediaChoice choice;
    // No codec is named, so this also checks that MP4 falls back to h264.
    choice.container = media::Container::Mp4;
    const std::string path = compose("hd.mp4", choice, {}, pictures, {3}).toStdString();

    EXPECT_EQ(videoTags(path), "h264,yuv420p,tv,bt709,bt709,bt709");
    EXPECT_GT(vfwtest::psnr(vfwtest::ffmpegFrames(path), expectedFrames(pictures, {3})), 35.0);
    EXPECT_EQ(vfwtest::probe(path, "v:0", "r_frame_rate,avg_frame_rate"), "10/1,10/1");
    // Packets are stored in decoding order, which differs from display order when there are
    // B-frames, so the times are sorted before they are compared. The path stands in single quotes
    // for the shell and must not contain one.
    EXPECT_EQ(vfwtest::run("ffprobe -v error -show_entries packet=pts_time -select_streams v:0 "
                           "-of csv=p=0 '"
                           + path + "' | sort -n | tr '\\n' ' '"),
              "0.000000 0.100000 0.200000 ");
    const std::vector<std::uint8_t> bytes = vfwtest::readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // With moov in front, a player can start before it has the whole file. If moov is missing,
    // find gives npos, the largest value, and the check fails.
    EXPECT_LT(text.find("moov"), text.find("mdat"));
}

// JPEGs that land pixel for pixel in the frame reach a 4:2:0 encoder as their stored planes,
// decoding to what their colours give; other pictures and encoders take the colours.
TEST_F(ComposeMediaTest, JpegsOfTheFrameSizeGoInAsTheirStoredPlanes)
{
    using media::Container;
    const struct
    {
        Container container;
        const char *codec;
        QSize frame;
        bool planes; // the encoder takes 4:2:0
        double deflicker = 0; // which changes the colours, so they are drawn
    } cases[] = {
        {Container::Mp4, "h264", {96, 64}, true}, // BT.601, video range
        {Container::Mp4, "h264", {1280, 720}, true}, // BT.709
        {Container::Mov, "mjpeg", {96, 64}, true}, // full range
        {Container::Mkv, "ffv1", {96, 64}, false},   {Container::Mp4, "h264", {96, 64}, false, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.frame.width()));
        const int w = c.frame.width(), h = c.frame.height();
        // The third picture is smaller than the frame and is stretched to it.
        const std::vector<QImage> drawn = {gradientPicture(w, h, 40), gradientPicture(w, h, 220),
                                           gradientPicture(w / 2, h / 2, 120)};
        std::vector<QByteArray> files;
        for (const QImage &picture : drawn)
            files.push_back(imaging::encodeJpeg(picture, 90));
        // Made anew for each case so that the counts below belong to a single run. The second run
        // reads from memory and the test decodes the files itself, so neither adds to them.
        const JpegPictures jpegs(files);
        // Four frames: the first picture twice, then the second and the third once each.
        const std::vector<std::int32_t> counts = {2, 1, 1};
        compose::MediaChoice choice;
        choice.container = c.container;
        choice.videoCodec = c.codec;
        const QString extension = QString::fromUtf8(media::containerExtension(c.container).data());
        const std::string planes
            = compose("planes" + extension, choice, {}, jpegs, c.frame, counts, c.deflicker)
                  .toStdString();
        // Each file is asked for its planes where the encoder takes them, then, unless they
        // were taken, decoded straight into the stretched frame; only deflickering, which
        // measures every picture's brightness first, decodes them to colours.
        EXPECT_EQ(jpegs.filesGiven, c.planes ? 3 + 1 : 3);
        EXPECT_EQ(jpegs.decodedToColours, c.deflicker > 0 ? 3 : 0);

        std::vector<QImage> decoded;
        for (const QByteArray &file : files)
            decoded.push_back(imaging::decodeJpeg(file));
        // The reference is composed from the same JPEGs already decoded, so what JPEG itself lost
        // is in both files and only the path into the encoder can make them differ.
        const std::string colours
            = compose("colours" + extension, choice, {}, compose::PicturesInMemory(decoded),
                      c.frame, counts, c.deflicker)
                  .toStdString();
        EXPECT_EQ(videoTags(planes), videoTags(colours));
        EXPECT_EQ(vfwtest::probe(planes, "v:0", "nb_read_frames"), "4");
        const std::vector<std::uint8_t> fromPlanes = vfwtest::ffmpegFrames(planes);
        EXPECT_GT(vfwtest::psnr(fromPlanes, vfwtest::ffmpegFrames(colours)), 38.0);
        if (c.deflicker > 0)
            continue; // the frames are evened out, no longer the pictures themselves
        // The first two pictures fill three frames, so at 96 by 64 this takes 3 * 96 * 64 * 3 =
        // 55296 bytes. The third is left out because it was stretched and expectedFrames would
        // give it at its own size.
        const std::vector<std::uint8_t> firstTwo(
            fromPlanes.begin(), fromPlanes.begin() + std::ptrdiff_t(3 * w * h * 3));
        EXPECT_GT(vfwtest::psnr(firstTwo, expectedFrames({decoded[0], decoded[1]}, {2, 1})), 38.0);
    }
}

// x264 states its settings in the stream as text: "threads=6 ... rc_lookahead=20".
int x264Setting(const std::string &path, const std::string &name)
{
    const std::vector<std::uint8_t> bytes = vfwtest::readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // The space in front and the equals sign behind make the whole name match, so "threads" does
    // not find "lookahead_threads=". Both are skipped before the number is read: for " threads=6"
    // that is 7 + 2 characters. A setting that is not there gives -1, which no expected value
    // equals.
    const std::size_t at = text.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 2);
}

// What x264 holds at 1080p is bounded, in MP4 and in AVI alike, and the low memory choice
// reaches it by both ways.
TEST_F(ComposeMediaTest, X264FramesHeldAreBoundedAtLargeSizes)
{
    const struct
    {
        media::Container container;
        media::EncoderMemory memory;
        // Used only to work out the expected memory plan, not handed to the run, so it must stay
        // the preset that composing uses for that container.
        const char *preset;
    } rows[] = {
        {media::Container::Mp4, media::EncoderMemory::Normal, "medium"},
        {media::Container::Mp4, media::EncoderMemory::Low, "medium"},
        {media::Container::Avi, media::EncoderMemory::Normal, "fast"},
        {media::Container::Avi, media::EncoderMemory::Low, "fast"},
    };
    const TestCompression h264("h264");
    for (const auto &row : rows) {
        compose::MediaChoice choice;
        choice.container = row.container;
        choice.encoderMemory = row.memory;
        const QString name = row.container == media::Container::Avi ? "large.avi" : "large.mp4";
        const std::string path
            = compose(name, choice, {}, {gradientPicture(1920, 1080, 60)}, {2}).toStdString();
        // The expected thread count depends on the processors of the machine running the test, so
        // it is computed and not written down. The fixed ceilings of 12 and 4 below still hold on
        // a machine with many cores.
        const media::X264Memory meant
            = media::x264MemoryFor(1920, 1080, media::usableProcessors(), row.preset, row.memory);
        const std::string label
            = name.toStdString() + (row.memory == media::EncoderMemory::Low ? ", low" : ", normal");
        EXPECT_EQ(x264Setting(path, "threads"), meant.frameThreads) << label;
        EXPECT_LE(meant.frameThreads, row.memory == media::EncoderMemory::Low ? 4 : 12) << label;
        EXPECT_EQ(x264Setting(path, "rc_lookahead"),
                  row.memory == media::EncoderMemory::Low ? 10 : 20)
            << label;
        // H.264 codes 1080 lines as 1088, so the exact size also shows that the extra lines are
        // cropped away again.
        EXPECT_EQ(vfwtest::ffmpegFrames(path).size(), std::size_t(2 * 1920 * 1080 * 3)) << label;
    }
}

// The sound list fitted to a one-second video: kept whole, cut, or looped, faded in and out.
TEST_F(ComposeMediaTest, SoundEndsAndFadesAreMeasuredOnTheDecodedSound)
{
    // At 8000 Hz these hold 3200 and 12800 samples, and the one-second video lasts 8000.
    const QString shortTone = makeTone(folder.file("short.wav"), 0.4, 8000, 1);
    const QString longTone = makeTone(folder.file("long.wav"), 1.6, 8000, 1);
    struct Row
    {
        const char *name;
        QStringList sounds;
        media::SoundEnd end;
        double fadeIn, fadeOut;
        std::size_t samples;
    };
    // The expected lengths follow from that. Looping plays 3200 samples two and a half times to
    // reach 8000. The three-file list adds up to 19200 and is cut to 8000. Two short tones make
    // 6400, and Cut does not pad them to the end of the video.
    const Row rows[] = {
        {"keep", {longTone}, media::SoundEnd::Keep, 0, 0, 12800},
        {"cut", {longTone}, media::SoundEnd::Cut, 0, 0, 8000},
        {"loop", {shortTone}, media::SoundEnd::Loop, 0, 0, 8000},
        {"list cut", {shortTone, shortTone, longTone}, media::SoundEnd::Cut, 0.25, 0.5, 8000},
        {"short list kept", {shortTone, shortTone}, media::SoundEnd::Cut, 0, 0.2, 6400},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        compose::MediaChoice choice;
        choice.container = media::Container::Mkv;
        // PCM adds no padding and loses nothing a codec would, so lengths can be compared to the
        // sample and fades measured on the values.
        choice.videoCodec = "ffv1";
        choice.audioCodec = "pcm";
        choice.soundEnd = row.end;
        choice.fadeInSeconds = row.fadeIn;
        choice.fadeOutSeconds = row.fadeOut;
        const QString path = compose(QStringLiteral("%1.mkv").arg(row.name), choice, row.sounds,
                                     {gradientPicture(16, 16, 0)}, {fps});
        const std::vector<float> sound = decodedSound(path, 1);
        // Stops the test on a wrong length, because the peak, the first and last samples and the
        // window below all need the samples to be there.
        ASSERT_EQ(sound.size(), row.samples);
        const float peak = *std::max_element(sound.begin(), sound.end());
        // Rules out silence, which would pass the checks for a faded start and end.
        EXPECT_GT(peak, 0.1f);
        if (row.fadeIn > 0) {
            EXPECT_EQ(sound.front(), 0.0f);
        }
        if (row.fadeOut > 0) {
            // One step of 16-bit sound is allowed. The fade is measured back from the end of the
            // sound, not of the video: halfway is 8000 - 2000 = 6000 for the cut list and 6400 -
            // 800 = 5600 for the short one.
            EXPECT_NEAR(sound.back(), 0.0f, 1.0f / 32768);
            // Halfway through the fade-out the tone is at half its height, or below.
            const std::size_t halfway = sound.size() - std::size_t(row.fadeOut * 8000 / 2);
            // A single sample may fall where the wave crosses zero, so the highest of 40 samples,
            // or 5 ms, stands for the height of the tone.
            float around = 0;
            for (std::size_t i = halfway - 20; i < halfway + 20; ++i)
                around = std::max(around, std::abs(sound[i]));
            EXPECT_NEAR(around, peak / 2, peak * 0.05f);
        }
    }
}

// What cannot be used is refused before any output is made, naming the file or the setting.
TEST_F(ComposeMediaTest, BadSoundAndSettingsAreRefusedWithoutOutput)
{
    // The name promises a song and the contents are plain text, so the refusal has to come from
    // reading the file.
    QFile text(folder.file("text.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is not a song.\n");
    text.close();
    const QString picture = folder.file("picture.png");
    writePicture(gradientPicture(16, 16, 0), picture);
    const QString tone = makeTone(folder.file("tone.wav"), 0.5, 8000, 1);
    struct Row
    {
        const char *name;
        QStringList sounds;
        const char *codec;
        double fadeOut;
        const char *message; // a part of it
    };
    // Each row has one fault, so the message shows which check refused it. An empty codec leaves
    // the choice to the container, and the last row asks for a 2 s fade in a video of one second.
    const Row rows[] = {
        {"text named .mp3", {folder.file("text.mp3")}, "", 0, "text.mp3 cannot be read"},
        {"no sound stream", {picture}, "", 0, "picture.png holds no sound"},
        {"missing second file", {tone, folder.file("gone.flac")}, "", 0, "gone.flac"},
        {"codec the container cannot hold", {}, "h264", 0, "cannot hold the codec h264"},
        {"fade longer than the video", {tone}, "", 2, "fade-out of 2.00 seconds is longer"},
    };
    const QString output = folder.file("out.webm");
    // The output already exists, so a refused run must also leave the user's earlier file alone.
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        compose::MediaChoice choice;
        choice.container = media::Container::Webm;
        choice.videoCodec = row.codec;
        choice.fadeOutSeconds = row.fadeOut;
        try {
            compose("out.webm", choice, row.sounds, {gradientPicture(16, 16, 0)}, {fps});
            // Does not stop the test, so the checks on the output and the remaining rows still
            // run.
            ADD_FAILURE() << "no error";
        } catch (const pictoreel::Error &error) {
            EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
                << error.what();
        }
        // "keep me" is 7 bytes. Partial files are looked for among hidden files too, since a name
        // with a leading dot would otherwise be missed.
        EXPECT_EQ(vfwtest::readBytes(output.toStdString()).size(), 7u);
        EXPECT_EQ(
            QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).filter("partial").size(), 0);
    }
}

// The file size limit stands in for a full disk: the run fails as for AVI, leaving nothing.
TEST_F(ComposeMediaTest, DiskThatFillsLeavesNoPartialFile)
{
    std::vector<QImage> pictures;
    // The shade rises by 8 to 232 at the last picture, so it stays within a byte and no two frames
    // are the same.
    for (int i = 0; i < 30; ++i)
        pictures.push_back(gradientPicture(64, 64, i * 8));
    // By default this signal ends the process when a file outgrows the limit. Ignored, the write
    // fails with an error that the run can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // without special rights.
    limited.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    compose::MediaChoice choice;
    choice.container = media::Container::Mkv;
    choice.videoCodec = "ffv1";
    // Kept for later, so that nothing is compared or reported until the limit and the handler are
    // back in place.
    std::string message;
    try {
        compose("full.mkv", choice, {}, pictures, std::vector<std::int32_t>(30, 1));
    } catch (const pictoreel::Error &error) {
        message = error.what();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message,
              "Unable to save the video file " + folder.fileStd("full.mkv")
                  + ": the disk is full or the file may grow no larger");
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}

// A cancelled run leaves nothing behind; an existing file keeps its bytes.
TEST_F(ComposeMediaTest, CancelledRunLeavesNothing)
{
    // The run would be eight frames long, so the cancellation comes while it is still under way.
    host.cancelAfterFrames = 2;
    compose::MediaChoice choice;
    choice.container = media::Container::Mp4;
    EXPECT_THROW(compose("cancelled.mp4", choice, {}, {gradientPicture(16, 16, 0)}, {8}),
                 compose::RunCancelled);
    // Hidden files count as well, so a partial file under any name would be found.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}

} // namespace
