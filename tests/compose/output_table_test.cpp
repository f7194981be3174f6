#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/compose/wave_bytes.h"
#include "tests/support/test_pictures.h"

#include <QCryptographicHash>
#include <cstdio>
#include <map>

// The files a table of runs writes, over every depth, every compressor of the registry,
// stretched or not, silent or with sound, from pictures of mixed sizes. The checksums were
// taken from the composition that wrote a scratch copy first and saved it afterwards, so they
// hold its output byte for byte. The exception are the sound runs of compressors with threads:
// that save placed the sound by when packets happened to leave the encoder, which changed from
// run to run; their checksums are of the placement by frame time written now. Compressors whose
// bytes depend on the number of encoder threads (and so on the machine) are checked by decoding.
namespace {

// A picture whose every pixel differs from its neighbours.
QImage patternPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(
                x, y,
                qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, (x * y * 3 + 60) & 255));
    return picture;
}

struct TableRun
{
    int bits;
    std::string codec; // empty: the compression choice is cancelled
    bool stretch;
    bool sound;
};

std::string runName(const TableRun &run)
{
    return std::to_string(run.bits) + "/" + (run.codec.empty() ? "cancelled" : run.codec) + "/"
        + (run.stretch ? "stretch" : "top-left") + "/" + (run.sound ? "sound" : "silent");
}

// Encoders threaded by slices, whose bytes depend on the number of cores.
bool machineDependent(const std::string &codec)
{
    return codec == "mpeg4" || codec == "h264";
}

bool lossy(const std::string &codec)
{
    return codec == "mjpeg" || machineDependent(codec);
}

const std::map<std::string, std::string> &goldenChecksums()
{
    static const std::map<std::string, std::string> table = {
#include "tests/compose/output_table_golden.inc"
    };
    return table;
}

class OutputTableTest : public ComposeFixture
{
protected:
    QByteArray compose(const TableRun &run)
    {
        compression.codecId = run.codec;
        compose::ProprietesAvi settings = settingsFor(32, 24);
        settings.FramesPerSecond = 16;
        settings.PixelBits = run.bits;
        settings.StretchToFrame = run.stretch;
        if (run.sound)
            settings.WaveFile = wave;
        QFile::remove(outputName());
        createAvi(pictures, {5, 0, 3, 12, -1, 8}, settings);
        QFile file(outputName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << runName(run);
        return file.readAll();
    }

    void SetUp() override
    {
        ComposeFixture::SetUp();
        wave = folder.file(QStringLiteral("sound.wav"));
        QFile file(wave);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(waveBytes(2500));
    }

    QString wave;
    // Exactly the frame size, larger, smaller, odd, and a second exact one.
    const std::vector<QImage> pictures
        = {patternPicture(32, 24), quadrantPicture(40, 30), solidPicture(20, 10, qRgb(200, 0, 0)),
           patternPicture(17, 13), solidPicture(9, 9, 0),   solidPicture(32, 24, qRgb(0, 0, 190))};
};

std::vector<TableRun> allRuns()
{
    std::vector<std::string> codecs = {""};
    for (const vfw::CodecInfo &codec : vfw::availableCompressors())
        codecs.push_back(codec.id);
    std::vector<TableRun> runs;
    for (const int bits : {1, 4, 8, 24})
        for (const std::string &codec : codecs)
            for (const bool stretch : {true, false})
                for (const bool sound : {false, true})
                    runs.push_back({bits, codec, stretch, sound});
    return runs;
}

TEST_F(OutputTableTest, EveryRunWritesTheRecordedFile)
{
    const bool record = qEnvironmentVariableIsSet("PICTOREEL_RECORD_OUTPUT_TABLE");
    std::map<std::string, QByteArray> rawFiles;
    for (const TableRun &run : allRuns()) {
        const std::string name = runName(run);
        SCOPED_TRACE(name);
        const QByteArray bytes = compose(run);
        ASSERT_FALSE(bytes.isEmpty());
        if (run.codec == "raw")
            rawFiles[name] = bytes;
        if (lossy(run.codec) && !run.sound) {
            // The sound does not change the frames: the silent runs are decoded and stay near
            // those of the uncompressed run, which comes first for each depth.
            const std::vector<QImage> frames = decodeFrames(outputName(), 32, 24);
            ASSERT_EQ(frames.size(), 28u);
            TableRun raw = run;
            raw.codec = "raw";
            const QString rawName = folder.file(QStringLiteral("raw.avi"));
            QFile rawFile(rawName);
            ASSERT_TRUE(rawFile.open(QIODevice::WriteOnly));
            rawFile.write(rawFiles.at(runName(raw)));
            rawFile.close();
            const std::vector<QImage> expected = decodeFrames(rawName, 32, 24);
            ASSERT_EQ(expected.size(), 28u);
            // The pictures change at every pixel, the worst case for these codecs; two-colour
            // frames keep more.
            const double least = run.bits == 1 ? 25 : 13;
            for (std::size_t i = 0; i < frames.size(); ++i)
                EXPECT_GE(psnr(frames[i], expected[i]), least) << "frame " << i;
        }
        if (machineDependent(run.codec))
            continue;
        const std::string checksum
            = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
        if (record) {
            std::printf("{\"%s\", \"%s\"},\n", name.c_str(), checksum.c_str());
            continue;
        }
        const auto golden = goldenChecksums().find(name);
        ASSERT_NE(golden, goldenChecksums().end()) << "no recorded checksum";
        EXPECT_EQ(checksum, golden->second);
    }
}

} // namespace
