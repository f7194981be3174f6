/*
 * Runs the compose command on small photo files made on the spot and judges it by its exit code,
 * its error text and the frames decoded from its video. A test fills the fixture's temporary
 * folder with JPEG, HEIC or AVIF files, passes their full paths to runCli and decodes the output
 * of the runs meant to succeed. Where order matters, plain colours stand for photos, so a video
 * reduces to a list of palette indices. Where evenness matters, grey levels are compared from
 * frame to frame.
 */
#include "imaging/jpeg_codec.h"
#include "tests/cli/run_cli.h"
#include "tests/compose/avi_oracle.h"
#include "tests/imaging/photo_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The index of the colour nearest to the frame's middle pixel.
int nearestColour(const QImage &frame, const std::vector<QRgb> &colours)
{
    const QRgb pixel = frame.pixel(frame.width() / 2, frame.height() / 2);
    // The strict comparison below keeps the lower index on a tie, and an empty palette gives 0.
    // Small shifts from JPEG coding do not matter: (228, 22, 21) is 5 away from (230, 20, 20) but
    // 417 from (20, 230, 20).
    int best = 0, bestDistance = INT_MAX;
    for (int k = 0; k < int(colours.size()); ++k) {
        const QRgb c = colours[std::size_t(k)];
        const int distance = std::abs(qRed(c) - qRed(pixel)) + std::abs(qGreen(c) - qGreen(pixel))
            + std::abs(qBlue(c) - qBlue(pixel));
        if (distance < bestDistance)
            best = k, bestDistance = distance;
    }
    return best;
}

class ComposePhotosTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return folder.file(name); }

    // Gives one palette index per decoded frame, in playing order. The size is fixed, so the video
    // must be 16x12.
    std::vector<int> frameColours(const QString &output, const std::vector<QRgb> &colours)
    {
        std::vector<int> order;
        for (const QImage &frame : decodeFrames(output, 16, 12))
            order.push_back(nearestColour(frame, colours));
        return order;
    }

    TempFolder folder;
};

} // namespace

// zone.jpg leads because 11:59:59 at +02:00 is 09:59:59 UTC. The next three share a second and
// differ in its decimal fraction: "05" is 0.05, "3" is 0.3 and "7" is 0.7, whereas whole numbers
// would put b before a. Undated photos come last in natural name order, img9 before img10.
TEST_F(ComposePhotosTest, SortTakenPutsPhotosInTheOrderTheyWereTaken)
{
    const std::vector<QRgb> colours {qRgb(230, 20, 20),  qRgb(20, 230, 20),  qRgb(20, 20, 230),
                                     qRgb(230, 230, 20), qRgb(20, 230, 230), qRgb(230, 20, 230)};
    struct Photo
    {
        const char *name;
        // Both the index into the palette and the place expected in the video.
        int colour;
        CaptureFields fields;
    };
    // Given in this order; taken in the order of the colours.
    const Photo photos[] = {
        {"img10.jpg", 5, {}},
        {"b.jpg", 2, {"2024:06:01 10:00:00", "3", {}}},
        {"img9.jpg", 4, {}},
        {"a.jpg", 1, {"2024:06:01 10:00:00", "05", {}}},
        {"c.jpg", 3, {"2024:06:01 10:00:00", "7", {}}},
        {"zone.jpg", 0, {"2024:06:01 11:59:59", {}, "+02:00"}},
    };
    QStringList arguments {"compose", "--quiet", "--sort", "taken",
                           "--size",  "16x12",   "-o",     file("taken.avi")};
    for (const Photo &photo : photos) {
        const QByteArray jpeg
            = imaging::encodeJpeg(solidPicture(16, 12, colours[std::size_t(photo.colour)]), 95);
        // Undated photos stay plain JPEGs with no Exif data added.
        writeFile(file(photo.name),
                  photo.fields.dateTimeOriginal ? jpegWithExif(jpeg, exifTiff(photo.fields))
                                                : jpeg);
        arguments << file(photo.name);
    }
    const CliResult result = runCli(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(frameColours(file("taken.avi"), colours), (std::vector<int> {0, 1, 2, 3, 4, 5}));
}

TEST_F(ComposePhotosTest, EveryPictureOfHeicAndAvifFilesIsAFrame)
{
    const std::vector<QRgb> colours {qRgb(230, 20, 20), qRgb(20, 230, 20), qRgb(20, 20, 230)};
    writeFile(file("burst.heic"),
              encodeHeif({{solidPicture(16, 12, colours[0]), 1, {}},
                          {solidPicture(16, 12, colours[1]), 1, {}}},
                         HeifCodec::Hevc));
    writeFile(file("last.avif"),
              encodeHeif({{solidPicture(16, 12, colours[2]), 1, {}}}, HeifCodec::Av1));
    // The count after the colon holds for each picture inside the file: two pictures at 2 frames
    // give 0, 0, 1, 1. The AVIF has no count and adds a single frame.
    const CliResult result = runCli({"compose", "--quiet", "-o", file("photos.avi"),
                                     file("burst.heic") + ":2", file("last.avif")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(frameColours(file("photos.avi"), colours), (std::vector<int> {0, 0, 1, 1, 2}));
}

TEST_F(ComposePhotosTest, ACutHeicStopsTheRunWithItsName)
{
    const QByteArray heic
        = encodeHeif({{solidPicture(16, 12, qRgb(1, 2, 3)), 1, {}}}, HeifCodec::Hevc);
    writeFile(file("cut.heic"), heic.left(heic.size() / 2));
    const CliResult result
        = runCli({"compose", "--quiet", "-o", file("cut.avi"), file("cut.heic")});
    // A file that cannot be read gives 1; a bad option value, as in the deflicker test, gives 2.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains(file("cut.heic")))
        << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("cut.avi")));
}

TEST_F(ComposePhotosTest, DeflickerEvensOutExposureStepsBetweenPhotos)
{
    // Grey photos whose exposure jumps by up to a third of a step either way.
    QStringList photos;
    // A fixed seed and unsigned wrap-around give the same photos in every run.
    std::uint32_t seed = 99;
    for (int k = 0; k < 30; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits scaled to [0, 1) put ev in [-0.3, 0.3), so the greys below run from
        // about 82 to 99.
        const double ev = -0.3 + 0.6 * (seed >> 8) / double(1u << 24);
        const int grey = int(std::lrint(90 * std::pow(2.0, ev / 2.2)));
        const QString name = file(QStringLiteral("p%1.jpg").arg(k, 2, 10, QChar('0')));
        writeFile(name, imaging::encodeJpeg(solidPicture(16, 12, qRgb(grey, grey, grey)), 95));
        photos << name;
    }
    // Returns the root mean square of the grey steps between neighbouring frames. The options
    // stand right before the first photo, so a bare --deflicker must not take that path as its
    // strength.
    auto flicker = [&](const QStringList &options) {
        const QString output = file("flicker.avi");
        const CliResult result
            = runCli(QStringList {"compose", "--quiet", "-o", output} + options + photos);
        // EXPECT, because a fatal assertion cannot return from a lambda that yields a value.
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        std::vector<double> steps;
        // No grey is negative, so -1 marks that there is no earlier frame.
        int previous = -1;
        for (const QImage &frame : decodeFrames(output, 16, 12)) {
            const int grey = qGreen(frame.pixel(8, 6));
            if (previous >= 0)
                steps.push_back(grey - previous);
            previous = grey;
        }
        double sum = 0;
        for (const double step : steps)
            sum += step * step;
        // With fewer than two frames there are no steps; the divisor 1 then gives 0.
        return std::sqrt(sum / double(std::max<std::size_t>(1, steps.size())));
    };
    const double plain = flicker({});
    // The limits below are fractions of this value, so they mean something only if the untreated
    // video really flickers.
    ASSERT_GT(plain, 3.0);
    EXPECT_LT(flicker({"--deflicker"}), 0.3 * plain);
    const double half = flicker({"--deflicker=0.5"});
    EXPECT_LT(half, 0.8 * plain);
    EXPECT_GT(half, flicker({"--deflicker=1"}));

    for (const char *strength : {"--deflicker=2", "--deflicker=bright", "--deflicker=-0.1"}) {
        SCOPED_TRACE(strength);
        const CliResult refused
            = runCli(QStringList {"compose", "-o", file("no.avi"), strength} + photos);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.standardError.contains("--deflicker"))
            << refused.standardError.toStdString();
    }
}
