/*
 * Makes short sound files in a temporary folder, opens them through SoundSource at a chosen rate
 * and channel count, and checks the length, the notes and the samples. Expected lengths are
 * seconds times the requested rate, with some room where resampling or MP3 coding shifts them.
 * Unchanged samples are compared with ffmpeg's own decoding. Files that give no sound must throw
 * an error with a fitting message, and FittedSound is laid over a source to check looping and
 * fades.
 */
#include "media/fitted_sound.h"
#include "media/sound_source.h"

#include "imaging/error.h"
#include "tests/media/media_sounds.h"
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

std::string path(const QString &file)
{
    return file.toStdString();
}

// Asks for 100 frames more than length() promises, so that a source giving too many shows up in
// the size of the result.
std::vector<float> readAll(media::SoundSource &source)
{
    std::vector<float> samples(std::size_t(source.length() + 100)
                               * std::size_t(source.layout().channels));
    const int got = source.read(samples.data(), int(source.length() + 100));
    // read() counts frames, not floats, so the result is cut to frames times channels.
    samples.resize(std::size_t(got) * std::size_t(source.layout().channels));
    return samples;
}

// Matches any part of a note, so a test need not spell out the whole text.
bool hasNote(const media::SoundSource &source, const std::string &part)
{
    for (const std::string &note : source.notes())
        if (note.find(part) != std::string::npos)
            return true;
    return false;
}

class SoundSourceTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempFolder folder;
};

// Files of other rates and channel counts play one after another at the first one's.
TEST_F(SoundSourceTest, FilesOfOtherRatesFollowOneAnotherResampled)
{
    const QString first = makeTone(folder.file("first.wav"), 0.5, 8000, 1);
    const QString second = makeTone(folder.file("second.flac"), 0.25, 16000, 2);
    media::SoundSource source({path(first), path(second)}, {8000, 1});
    // At 8000 Hz, 0.5 s and 0.25 s are 4000 and 2000 frames; 2 frames are left for rounding in the
    // resampler.
    EXPECT_NEAR(double(source.length()), 4000 + 2000, 2);
    EXPECT_TRUE(hasNote(source, "second.flac: 2 channels mixed to 1"));
    EXPECT_TRUE(hasNote(source, "resampled from 16000 Hz to 8000 Hz"));
    const std::vector<float> samples = readAll(source);
    EXPECT_EQ(std::int64_t(samples.size()), source.length());
    // The first file comes through unchanged.
    const std::vector<float> reference = decodedSound(first, 1);
    ASSERT_EQ(reference.size(), 4000u);
    // Every 97th sample stands for the rest, 42 comparisons in all.
    for (std::size_t i = 0; i < reference.size(); i += 97)
        EXPECT_NEAR(samples[i], reference[i], 1e-4) << i;

    // The second pass must equal the first exactly, so nothing of the first may linger, such as
    // samples held in a resampler.
    source.rewind();
    EXPECT_EQ(readAll(source), samples);
}

// Accepted and said: cover art, 5.1 at 96 kHz, a file cut in the middle.
TEST_F(SoundSourceTest, UnusualFilesAreTakenAndNoted)
{
    const QString cover = folder.file("cover.png");
    vfwtest::run("ffmpeg -v error -f lavfi -i color=red:size=32x32 -frames:v 1 '" + path(cover)
                 + "'");
    // The extra options bring the picture in as a second input and mark it as attached_pic, so the
    // MP3 carries a picture stream beside its sound.
    const QString song
        = makeTone(folder.file("song.mp3"), 1, 44100, 2,
                   "-i '" + path(cover) + "' -map 0 -map 1 -c:v png -disposition:v attached_pic");
    media::SoundSource withCover({path(song)}, {44100, 2});
    EXPECT_TRUE(hasNote(withCover, "cover picture is passed over"));
    // An MP3 frame holds 1152 samples at this rate, so the allowance is a little more than one
    // frame.
    EXPECT_NEAR(double(withCover.length()), 44100, 1200);

    const QString surround = makeTone(folder.file("surround.flac"), 0.5, 96000, 6);
    EXPECT_EQ(media::storedSoundLayout(path(surround)).channels, 6);
    media::SoundSource mixed({path(surround)}, {48000, 2});
    EXPECT_NEAR(double(mixed.length()), 24000, 2);
    EXPECT_TRUE(hasNote(mixed, "6 channels mixed to 2"));

    const QString whole = makeTone(folder.file("whole.mp3"), 2, 44100, 1);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Half the bytes of a two-second file leave roughly half of its 88200 samples. The bounds
    // below are wide because the cut may fall inside a frame.
    file.resize(file.size() / 2);
    file.close();
    media::SoundSource cut({path(whole)}, {44100, 1});
    EXPECT_GT(cut.length(), 30000);
    EXPECT_LT(cut.length(), 60000);
}

// What gives no sound is refused, naming the file.
TEST_F(SoundSourceTest, FilesWithoutSoundAreRefusedByName)
{
    QFile text(folder.file("text.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Not a song at all, just words.\n");
    text.close();
    const QString picture = folder.file("picture.png");
    vfwtest::run("ffmpeg -v error -f lavfi -i color=red:size=32x32 -frames:v 1 '" + path(picture)
                 + "'");
    // A WAV header whose data chunk holds nothing.
    const QString empty = folder.file("empty.wav");
    QFile wave(empty);
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    // The length of 44 is needed because the literal contains zero bytes; without it QByteArray
    // would stop at the first one.
    wave.write(QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0"
                          "\x02\0\x10\0data\0\0\0\0",
                          44));
    wave.close();
    // The last file is never created, so it stands for a missing path.
    const std::pair<QString, std::string> rows[] = {
        {folder.file("text.mp3"),
         "The sound file " + path(folder.file("text.mp3")) + " cannot be read"},
        {picture, "The file " + path(picture) + " holds no sound"},
        {empty, "No sound could be decoded from " + path(empty)},
        {folder.file("gone.ogg"), path(folder.file("gone.ogg")) + " cannot be read"},
    };
    for (const auto &[file, message] : rows) {
        try {
            media::SoundSource source({path(file)}, {8000, 1});
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "taken: " << path(file);
        } catch (const pictoreel::Error &error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

// Loop repeats the list sample for sample; the fades start and end on silence.
TEST_F(SoundSourceTest, LoopRepeatsTheListAndFadesEndOnSilence)
{
    const QString tone = makeTone(folder.file("tone.wav"), 0.1, 8000, 1);
    media::SoundSource source({path(tone)}, {8000, 1});
    ASSERT_EQ(source.length(), 800);
    const std::vector<float> once = readAll(source);
    media::FittedSound looped(source, 2000, media::SoundEnd::Loop, 0, 0);
    std::vector<float> samples(3000);
    // The buffer has room for 3000, but the sound must stop at its fitted length of 2000: two
    // passes of 800 and half of a third.
    ASSERT_EQ(looped.read(samples.data(), 3000), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(samples[std::size_t(i)], once[std::size_t(i % 800)]) << i;

    // Keep does not stretch the sound to 2000; it stays at 800. This reads the same source that
    // the loop left in the middle of a pass, and must still begin at its first sample.
    media::FittedSound faded(source, 2000, media::SoundEnd::Keep, 100, 400);
    ASSERT_EQ(faded.length(), 800);
    ASSERT_EQ(faded.read(samples.data(), 3000), 800);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[799], 0.0f);
    // The fade in is 50 / 100 = 0.5 here. Sample 200 lies between the fades and is unchanged; the
    // fade out gives (799 - 599) / 400 = 0.5 at sample 599 and 0 at 799.
    EXPECT_FLOAT_EQ(samples[50], once[50] * 0.5f);
    EXPECT_FLOAT_EQ(samples[200], once[200]);
    EXPECT_FLOAT_EQ(samples[599], once[599] * 0.5f);
}

} // namespace
