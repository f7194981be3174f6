/*
 * Plans the sound of a run and, for AVI, can write it out as a WAV file. Planning collects the
 * files, checks the fades, settles the rate and channels from the first file and the codec's
 * limits, then opens a source and wraps it in a sound fitted to the video's length. Writing the
 * WAV pulls float samples through that fitted sound and turns them into 16-bit ones. Separate
 * checks decide whether an AVI needs this decoding or its single file can go to the AVI services
 * as it is.
 */
#include "compose/sound_plan.h"

#include "imaging/error.h"

#include <QFile>
#include <cmath>

namespace compose {
namespace {

// With no codec named, the first one the container holds is used. A name that the container does
// not hold throws.
const media::AudioCodec &audioCodecOf(const MediaChoice &choice)
{
    const std::vector<const media::AudioCodec *> held = media::audioCodecsFor(choice.container);
    if (choice.audioCodec.empty() && !held.empty())
        return *held.front();
    if (const media::AudioCodec *codec = media::findAudioCodec(choice.container, choice.audioCodec))
        return *codec;
    throw pictoreel::Error("A " + std::string(media::containerName(choice.container))
                           + " file cannot hold the sound codec "
                           + (choice.audioCodec.empty() ? "of this program" : choice.audioCodec));
}

// The stored layout as the codec takes it.
media::SoundLayout layoutFor(const media::SoundLayout &stored, const media::AudioCodec &codec)
{
    media::SoundLayout layout = stored;
    layout.channels = std::clamp(layout.channels, 1, codec.maxChannels);
    // A codec with a single rate overrides the file's; otherwise a limit only lowers it, so 96000
    // under a limit of 48000 becomes 48000 and 44100 stays.
    if (codec.onlyRate > 0)
        layout.sampleRate = codec.onlyRate;
    else if (codec.maxRate > 0)
        layout.sampleRate = std::min(layout.sampleRate, codec.maxRate);
    return layout;
}

void checkFade(double seconds, const char *name, double videoSeconds)
{
    // NaN has to be caught here, since it would pass both comparisons.
    if (!std::isfinite(seconds) || seconds < 0)
        throw pictoreel::Error(std::string("The ") + name + " cannot be negative");
    if (seconds > videoSeconds)
        throw pictoreel::Error(QStringLiteral("The %1 of %2 seconds is longer than the video "
                                              "(%3 seconds)")
                                   .arg(QString::fromUtf8(name))
                                   .arg(seconds, 0, 'f', 2)
                                   .arg(videoSeconds, 0, 'f', 2)
                                   .toStdString());
}

} // namespace

bool aviServicesTake(const QString &path)
{
    QFile file(path);
    // The first four bytes settle it for RIFF files, before libavformat is asked.
    if (!file.open(QIODevice::ReadOnly) || file.read(4) == "RIFF")
        return true;
    return !media::holdsSound(QFile::encodeName(path).toStdString());
}

// The order matters: planSound takes the rate and channels from the first file.
std::vector<std::string> soundFilesOf(const CompositionRun &run)
{
    std::vector<std::string> files;
    if (!run.WaveFileName.isEmpty())
        files.push_back(QFile::encodeName(run.WaveFileName).toStdString());
    for (const QString &file : run.SoundFiles)
        if (!file.isEmpty())
            files.push_back(QFile::encodeName(file).toStdString());
    return files;
}

bool aviSoundNeedsDecoding(const CompositionRun &run)
{
    const std::vector<std::string> files = soundFilesOf(run);
    if (files.empty())
        return false;
    // The settings are tested first, so the file is opened only when they leave the answer open.
    return files.size() > 1 || run.media.fadeInSeconds > 0 || run.media.fadeOutSeconds > 0
        || run.media.soundEndOrDefault() != media::SoundEnd::Keep
        || !aviServicesTake(run.WaveFileName.isEmpty() ? run.SoundFiles.front() : run.WaveFileName);
}

std::optional<SoundPlan> planSound(const CompositionRun &run, double videoSeconds, int mostChannels)
{
    const std::vector<std::string> files = soundFilesOf(run);
    if (files.empty())
        return std::nullopt;
    // A fade that does not fit is reported before the sound files are opened.
    checkFade(run.media.fadeInSeconds, "fade-in", videoSeconds);
    checkFade(run.media.fadeOutSeconds, "fade-out", videoSeconds);
    SoundPlan plan;
    if (run.media.container != media::Container::Avi) {
        plan.audio.codec = &audioCodecOf(run.media);
        plan.audio.bitRate = run.media.audioBitRate;
    }
    // AVI's sound is 16-bit PCM, which the row's defaults describe.
    constexpr media::AudioCodec aviPcm {
        .id = "pcm", .encoder = nullptr, .defaultBitRate = 0, .containers = 0};
    plan.audio.layout = layoutFor(media::storedSoundLayout(files.front()),
                                  plan.audio.codec ? *plan.audio.codec : aviPcm);
    // The caller's limit comes on top of the codec's; at least one channel is kept even when it is
    // 0.
    plan.audio.layout.channels = std::min(plan.audio.layout.channels, std::max(mostChannels, 1));
    // The fitted sound is given this source by reference. Holding it by pointer keeps its address
    // when the plan is moved, and the member order in SoundPlan destroys the fitted sound first.
    plan.source = std::make_unique<media::SoundSource>(files, plan.audio.layout);
    const double rate = plan.audio.layout.sampleRate;
    // Lengths are in samples per channel: 10.5 seconds at 48000 are 504000.
    plan.fitted = std::make_unique<media::FittedSound>(
        *plan.source, std::llround(videoSeconds * rate), run.media.soundEndOrDefault(),
        std::llround(run.media.fadeInSeconds * rate),
        std::llround(run.media.fadeOutSeconds * rate));
    plan.notes = plan.source->notes();
    return plan;
}

void toPcm16(const float *samples, std::size_t count, std::int16_t *pcm)
{
    // Full scale is 32768, one more than a 16-bit sample can hold, so the upper limit is a step
    // below 1: 1.0 gives 32767, -1.0 gives -32768 and 0.5 gives 16384.
    for (std::size_t i = 0; i < count; ++i)
        pcm[i] = std::int16_t(
            std::lrint(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

void writeWave(SoundPlan &plan, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw pictoreel::Error("Unable to write the sound to " + path.toStdString());
    const int channels = plan.audio.layout.channels;
    const std::uint32_t rate = std::uint32_t(plan.audio.layout.sampleRate);
    // Two bytes per sample: 480000 samples in stereo take 1920000 bytes.
    const std::int64_t bytes = plan.fitted->length() * channels * 2;
    // A RIFF chunk counts its bytes in 32 bits.
    if (bytes > std::int64_t(UINT32_MAX) - 36)
        throw pictoreel::Error("The sound is too long for an AVI file: "
                               + std::to_string(bytes / (std::int64_t(rate) * channels * 2))
                               + " seconds");
    const std::uint32_t dataBytes = std::uint32_t(bytes);
    QByteArray header;
    // WAV numbers are stored lowest byte first, whatever the machine's own order: 48000 is written
    // as 80 BB 00 00 in hexadecimal.
    const auto put32 = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            header.append(char((value >> shift) & 0xFF));
    };
    const auto put16 = [&](std::uint16_t value) {
        header.append(char(value & 0xFF));
        header.append(char(value >> 8));
    };
    header.append("RIFF");
    // The size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put32(36 + dataBytes);
    header.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(std::uint16_t(channels));
    put32(rate);
    // Bytes per second, then bytes per sample of all channels: 192000 and 4 for stereo at 48000.
    put32(rate * std::uint32_t(channels) * 2);
    put16(std::uint16_t(channels * 2));
    put16(16);
    header.append("data");
    put32(dataBytes);
    file.write(header);
    std::vector<float> samples(4096 * std::size_t(channels));
    std::vector<std::int16_t> pcm(samples.size());
    // The header already states the length, so read() has to deliver length() samples per channel
    // in total before it returns 0.
    while (const int got = plan.fitted->read(samples.data(), 4096)) {
        toPcm16(samples.data(), std::size_t(got) * std::size_t(channels), pcm.data());
        if (file.write(reinterpret_cast<const char *>(pcm.data()), qint64(got) * channels * 2)
            != qint64(got) * channels * 2)
            throw pictoreel::Error("Unable to write the sound to " + path.toStdString());
    }
}

} // namespace compose
