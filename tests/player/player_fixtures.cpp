#include "player_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "vfw/avifile.h"

#include <cstdio>
#include <cstring>

bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList {"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool processEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    // Sleeps between events instead of spinning; the timer bounds each wait.
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::vector<std::uint8_t> readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

WavContents readWav(const QString &fileName)
{
    const std::vector<std::uint8_t> bytes = readBytes(fileName);
    WavContents contents;
    std::size_t offset = 12; // "RIFF", size, "WAVE"
    while (offset + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[offset + 4], 4);
        const auto begin = bytes.begin() + std::ptrdiff_t(offset + 8);
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - offset - 8);
        if (std::memcmp(&bytes[offset], "fmt ", 4) == 0)
            contents.format.assign(begin, begin + std::ptrdiff_t(available));
        else if (std::memcmp(&bytes[offset], "data", 4) == 0)
            contents.data.assign(begin, begin + std::ptrdiff_t(available));
        offset += 8 + size + (size & 1);
    }
    return contents;
}

QByteArray ffmpegBgraFrames(const QString &fileName)
{
    QTemporaryDir folder;
    const QString raw = folder.filePath("frames.bgra");
    if (!runFfmpeg({"-i", fileName, "-map", "0:v", "-fps_mode", "passthrough", "-f", "rawvideo",
                    "-pix_fmt", "bgra", raw}))
        return {};
    QFile rawFile(raw);
    return rawFile.open(QIODevice::ReadOnly) ? rawFile.readAll() : QByteArray();
}

namespace {

// Ten frames at 100 frames a second; two seconds of sound at 22050 samples a second.
const QStringList testPicture = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=100:duration=0.095"};
const QStringList stereoSound
    = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2", "-ac", "2"};

// Frame rate, frame count, video codec options and sound for each fixture.
QStringList fixtureArguments(const QString &name, const QString &folder)
{
    const QStringList pcm = {"-c:a", "pcm_s16le"};
    if (name == "mjpeg15.avi") // 10 frames at 15 fps with 16-bit stereo sound
        return QStringList {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=15:duration=0.66"}
        + stereoSound + QStringList {"-c:v", "mjpeg"} + pcm;
    if (name == "mjpeg.avi")
        return testPicture + stereoSound + QStringList {"-c:v", "mjpeg"} + pcm;
    if (name == "mpeg4.avi")
        return testPicture + stereoSound + QStringList {"-c:v", "mpeg4"} + pcm;
    if (name == "h264.avi")
        return testPicture + stereoSound + QStringList {"-c:v", "libx264"} + pcm;
    if (name == "aac.mp4")
        return testPicture + stereoSound + QStringList {"-c:v", "libx264", "-c:a", "aac"};
    if (name == "opus.mkv")
        return testPicture + stereoSound
            + QStringList {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus"};
    if (name == "raw24.avi")
        return testPicture + stereoSound + QStringList {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}
        + pcm;
    if (name == "raw8.avi")
        return testPicture + stereoSound + QStringList {"-c:v", "rawvideo", "-pix_fmt", "pal8"}
        + pcm;
    if (name == "adpcm4096.avi") // sound samples of 4096 bytes, 4084 sample frames each
        return testPicture
            + QStringList {"-f",          "lavfi",
                           "-i",          "sine=frequency=440:sample_rate=22050:duration=6",
                           "-ac",         "2",
                           "-c:v",        "mjpeg",
                           "-c:a",        "adpcm_ms",
                           "-block_size", "4096"};
    if (name == "mp3.avi") // sound samples that vary in size
        return testPicture + stereoSound + QStringList {"-c:v", "mjpeg", "-c:a", "libmp3lame"};
    if (name == "silent.avi")
        return testPicture + QStringList {"-c:v", "mjpeg"};
    if (name == "soundonly.avi")
        return stereoSound + pcm;
    if (name == "unknowncodec.avi") // a compression nothing decodes
        return testPicture + QStringList {"-c:v", "mjpeg", "-vtag", "QQQQ"};
    if (name == "gradient.avi") // 320 x 240, red = x % 256, green = y, blue = 100 * (x / 256)
        return QStringList {"-loop",     "1",    "-i",   folder + "/gradient.png",
                            "-frames:v", "3",    "-c:v", "rawvideo",
                            "-pix_fmt",  "bgr24"};
    if (name == "keyed.avi") // black with a white square from (16, 12) to (47, 35)
        return QStringList {"-loop",     "1",    "-i",   folder + "/keyed.png",
                            "-frames:v", "3",    "-c:v", "rawvideo",
                            "-pix_fmt",  "bgr24"};
    return {};
}

// Puts a finished file in place in one step. QFile::rename would not do: when another test
// program has put the same file in place meanwhile, it falls back to truncating and copying
// over it while others may be reading it. A plain rename replaces it whole, and the contents
// are the same.
void publish(const QString &partial, const QString &path, bool made)
{
    if (!made
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData())
            != 0)
        QFile::remove(partial);
}

void saveOnce(const QImage &picture, const QString &fileName)
{
    if (QFile::exists(fileName))
        return;
    const QString partial = fileName + "." + QString::number(QCoreApplication::applicationPid());
    publish(partial, fileName, picture.save(partial, "PNG"));
}

void writePictures(const QString &folder)
{
    QImage gradient(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y, 100 * (x / 256)));
    saveOnce(gradient, folder + "/gradient.png");
    QImage keyed(64, 48, QImage::Format_RGB32);
    keyed.fill(Qt::black);
    for (int y = 12; y < 36; ++y)
        for (int x = 16; x < 48; ++x)
            keyed.setPixel(x, y, qRgb(255, 255, 255));
    saveOnce(keyed, folder + "/keyed.png");
}

} // namespace

// Made once for all test programs of the build, each file under a temporary name first and
// renamed into place, so that tests running side by side never see half a file.
QString fixtureFile(const QString &name)
{
    static const QString folder = [] {
        const QString path = QStringLiteral(PICTOREEL_BINARY_DIR "/tests/player/fixtures-1");
        QDir().mkpath(path);
        writePictures(path);
        return path;
    }();
    const QString path = folder + "/" + name;
    if (QFile::exists(path))
        return path;
    const QString partial
        = QString("%1/partial-%2-%3").arg(folder).arg(QCoreApplication::applicationPid()).arg(name);
    bool made = false;
    if (name == "notavi.avi") {
        QFile file(partial);
        made = file.open(QIODevice::WriteOnly)
            && file.write("This is no video at all, just some words.\n") > 0 && file.flush();
    } else if (name == "truncated.avi") {
        made = QFile::copy(fixtureFile("mjpeg.avi"), partial)
            && QFile::resize(partial, QFileInfo(partial).size() / 2);
    } else if (name == "wave.avi") {
        made = runFfmpeg(stereoSound + QStringList {"-c:a", "pcm_s16le", "-f", "wav", partial});
    } else {
        // The other containers go by the partial name's extension.
        const QStringList container
            = name.endsWith(".avi") ? QStringList {"-f", "avi"} : QStringList {};
        made = runFfmpeg(fixtureArguments(name, folder) + container + QStringList {partial});
    }
    publish(partial, path, made);
    return path;
}

AviStreams::AviStreams(const QString &fileName)
    : name(fileName)
{
    vfw::AVIFileInit();
    if (vfw::AVIFileOpen(&file, QFile::encodeName(fileName).constData(), vfw::OF_READ, nullptr)
        != vfw::AVIERR_OK) {
        file = nullptr;
        return;
    }
    if (vfw::AVIFileGetStream(file, &video, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK)
        video = nullptr;
    if (vfw::AVIFileGetStream(file, &audio, vfw::streamtypeAUDIO, 0) != vfw::AVIERR_OK)
        audio = nullptr;
}

AviStreams::~AviStreams()
{
    if (audio)
        vfw::AVIStreamRelease(audio);
    if (video)
        vfw::AVIStreamRelease(video);
    if (file)
        vfw::AVIFileRelease(file);
    vfw::AVIFileExit();
}

long AviStreams::audioSampleAtFrame(int frame) const
{
    return vfw::AVIStreamTimeToSample(audio, vfw::AVIStreamSampleToTime(video, frame));
}

SoundDriver::SoundDriver(const char *name)
    : previous(qgetenv("SDL_AUDIODRIVER"))
{
    qputenv("SDL_AUDIODRIVER", name);
}

SoundDriver::~SoundDriver()
{
    qputenv("SDL_AUDIODRIVER", previous);
}
