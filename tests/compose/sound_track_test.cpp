/*
 * Checks the AVI file that comes out when the settings name a sound file. The tests run the
 * composition through ComposeFixture, then read the output back in two ways: probing and decoding
 * its streams, and reading the stream headers as they are stored. The failing runs compare the
 * error text instead, and look for a leftover file and at the progress bar.
 */
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/compose/wave_bytes.h"
#include "tests/support/test_files.h"
#include "tests/support/test_pictures.h"

using SoundTrackTest = ComposeFixture;

TEST_F(SoundTrackTest, WaveFileBecomesTheSecondStreamWithItsOwnFormat)
{
    const QString wave = folder.file(QStringLiteral("sound.wav"));
    writeFile(wave, waveBytes());
    compose::ProprietesAvi settings = settingsFor(8, 6);
    settings.WaveFile = wave;

    createAvi({solidPicture(8, 6, qRgb(0, 255, 0))}, {12}, settings);

    const std::vector<ProbedStream> probed = probeStreams(outputName());
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].codecType, "video");
    EXPECT_EQ(probed[1].codecType, "audio");
    EXPECT_EQ(probed[1].codecName, "pcm_s16le");
    EXPECT_EQ(probed[1].sampleRate, 8000);
    EXPECT_EQ(probed[1].channels, 1);
    EXPECT_EQ(decodeFrames(outputName(), 8, 6).size(), 12u);

    const std::vector<StoredStream> stored = readStoredStreams(outputName());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].fccType, vfw::streamtypeAUDIO);
    // In the wave file 12 bytes of RIFF header and 8 bytes of chunk header come before the format
    // fields, so these start at byte 20. The 16 bytes must reach the output unchanged.
    const QByteArray waveFormat = waveBytes().mid(20, 16);
    // The stored format may be longer than 16 bytes but not shorter, as the next line reads that
    // many from its start.
    ASSERT_GE(stored[1].format.size(), 16u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(stored[1].format.data()), 16), waveFormat);
    // The length counts samples: 4000 at 8000 Hz are half a second.
    EXPECT_EQ(stored[1].dwLength, 4000u);
}

TEST_F(SoundTrackTest, FirstStreamIsTakenWhateverItHolds)
{
    // An AVI file as the sound file: its video stream becomes the output's second stream.
    const QString source = folder.file(QStringLiteral("source"));
    host.chosenName = source;
    createAvi({solidPicture(4, 4, qRgb(255, 255, 255))}, {3}, settingsFor(4, 4));
    // The first run wrote source.avi. The name has to change before the second run, which would
    // otherwise write over the file it takes its sound from.
    host.chosenName = folder.file(QStringLiteral("movie"));
    compose::ProprietesAvi settings = settingsFor(8, 8);
    settings.WaveFile = source + QStringLiteral(".avi");

    createAvi({solidPicture(8, 8, 0)}, {2}, settings);

    const std::vector<ProbedStream> probed = probeStreams(outputName());
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[1].codecType, "video");
    // A width of 4 shows that the stream came from the source file, since the output's own video
    // is 8 wide.
    EXPECT_EQ(probed[1].width, 4);
}

TEST_F(SoundTrackTest, SoundFileThatCannotBeOpenedStopsTheRunWithoutOutput)
{
    struct Row
    {
        const char *fileName;
        QByteArray bytes; // empty: no such file
        std::string message;
    };
    // The bytes of broken.wav need their length of 20 spelled out because they contain zeros,
    // where a plain C string would end. Its format chunk claims 0x7FFFFFFF bytes, far more than
    // the file holds.
    const Row rows[] = {
        {"missing.wav", {}, "A disk error occurred while opening the audio file."},
        {"noise.xyz", QByteArray(64, 'x'),
         "According to the registry, the type of audio file specified in AVIFileOpen does not "
         "have a handler to process it."},
        {"broken.wav", QByteArray("RIFF\x04\0\0\0WAVEfmt \xff\xff\xff\x7f", 20),
         "The file could not be read, indicating a corrupt file or an unrecognized format."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fileName);
        compose::ProprietesAvi settings = settingsFor(8, 8);
        settings.WaveFile = folder.file(QString::fromLatin1(row.fileName));
        if (!row.bytes.isEmpty())
            writeFile(settings.WaveFile, row.bytes);

        EXPECT_EQ(createAviError({solidPicture(8, 8, 0)}, {2}, settings), row.message);

        EXPECT_FALSE(QFile::exists(outputName()));
        // The progress bar has to be back at 0 after a failed run too.
        EXPECT_EQ(host.progressPositions.back(), 0);
    }
}
