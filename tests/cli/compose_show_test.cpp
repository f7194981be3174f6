/*
 * Checks the compose command driven by JSON show files, by options and by both together. SetUp
 * saves three pictures in a temporary folder, and tests write their show files beside or below
 * them, so that relative names in the JSON resolve there, while command-line arguments are full
 * paths. A run is then judged by its exit code and messages, by decoded frames and stream data, or
 * by comparing whole videos byte for byte. Expected lengths follow one rule: the frames of the
 * pictures added up, less the frames shared by each transition.
 */
#include "imaging/jpeg_codec.h"
#include "tests/cli/run_cli.h"
#include "tests/compose/avi_oracle.h"
#include "tests/imaging/photo_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_pictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ComposeShowTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running on missing pictures. The sizes
    // belong together: a quarter of the 64x36 picture is exactly 32x18, the size of the other two.
    void SetUp() override
    {
        ASSERT_TRUE(solidPicture(32, 18, qRgb(0, 200, 0)).save(file("green.png")));
        ASSERT_TRUE(solidPicture(32, 18, qRgb(0, 20, 0)).save(file("dark.png")));
        ASSERT_TRUE(quadrantPicture(64, 36).save(file("quad.png")));
    }

    QString file(const QString &name) const { return folder.file(name); }

    void writeText(const QString &name, const QByteArray &text) { writeFile(file(name), text); }

    TempFolder folder;
};

} // namespace

// 10 + 12 + 10 frames with crossfades of 0.2 s at 25 fps (5 frames): 32 - 10 = 22 frames.
TEST_F(ComposeShowTest, OptionsMoveAndBlendEveryPicture)
{
    const CliResult result
        = runCli({"compose", "--fps", "25", "--size", "32x18", "--transition", "crossfade",
                  "--transition-seconds", "0.2", "-o", file("out.avi"), file("green.png") + ":10",
                  file("dark.png") + ":12", file("quad.png") + ":10"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains("22 frames")) << result.standardOutput.toStdString();
    const std::vector<QImage> frames = decodeFrames(file("out.avi"), 32, 18);
    // Fatal, since the checks below index up to frame 10.
    ASSERT_EQ(frames.size(), 22u);
    // Overlap frame j of 5 weighs the dark picture by (j + 1) / 6.
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(qGreen(frames[std::size_t(5 + j)].pixel(10, 10)), 200 - 30 * (j + 1), 1);
    // The dark picture covers frames 5 to 16 and shares 5 to 9 with the green one and 12 to 16
    // with the last. Frame 10 therefore shows it unmixed.
    EXPECT_EQ(qGreen(frames[10].pixel(10, 10)), 20);
}

// The same show from a show file and from options writes the same bytes; options beside the
// file win over its values.
TEST_F(ComposeShowTest, ShowFileAndOptionsMakeTheSameVideo)
{
    // At 25 fps, 0.4 s is 10 frames and 0.2 s is 5, so the show has 12 + 10 + 8 = 30 frames less
    // two wipes of 5, which is 20. The options below leave out "bits", so the videos match only if
    // 24 is what compose uses anyway.
    writeText("show.json", R"({
        "fps": 25, "size": [32, 18], "bits": 24,
        "motion": {"name": "zoom-in", "strength": 0.3},
        "transition": {"kind": "wipe-left", "seconds": 0.2},
        "pictures": [{"file": "quad.png", "frames": 12}, {"file": "green.png", "seconds": 0.4},
                     {"file": "quad.png", "frames": 8}]
    })");
    const CliResult fromFile
        = runCli({"compose", "--quiet", "--recipe", file("show.json"), "-o", file("recipe.avi")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.standardError.toStdString();
    // A colon after the path gives frames and an at sign gives seconds, matching "frames" and
    // "seconds" in the file.
    const CliResult fromOptions
        = runCli({"compose", "--quiet", "--fps", "25", "--size", "32x18", "--motion", "zoom-in",
                  "--motion-strength", "0.3", "--transition", "wipe-left", "--transition-seconds",
                  "0.2", "-o", file("options.avi"), file("quad.png") + ":12",
                  file("green.png") + "@0.4", file("quad.png") + ":8"});
    ASSERT_EQ(fromOptions.exitCode, 0) << fromOptions.standardError.toStdString();
    EXPECT_EQ(readStoredStreams(file("recipe.avi")).front().dwLength, 20u);
    // The two outputs have different names, so nothing in a video may depend on its own file name.
    EXPECT_EQ(readFile(file("recipe.avi")), readFile(file("options.avi")));

    // Only the size and the transition are replaced; pictures, frame rate and motion still come
    // from the file. A cut shares no frames, so all 30 remain.
    const CliResult overridden
        = runCli({"compose", "--quiet", "--recipe", file("show.json"), "--size", "16x10",
                  "--transition", "cut", "-o", file("small.avi")});
    ASSERT_EQ(overridden.exitCode, 0) << overridden.standardError.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(file("small.avi"));
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].width, 16);
    EXPECT_EQ(readStoredStreams(file("small.avi")).front().dwLength, 30u);
}

// A picture's own rectangles, its easing and transition; relative paths from the file's folder.
TEST_F(ComposeShowTest, PicturesSetTheirOwnMotionAndTransition)
{
    // The show file sits one folder below the pictures. Its "../" paths work only if they start
    // from that folder, and they also bring about the note checked below.
    ASSERT_TRUE(QDir(folder.path()).mkdir("shows"));
    writeText("shows/show.json", R"({
        "fps": 25, "size": [32, 18],
        "pictures": [
          {"file": "../quad.png", "frames": 6,
           "motion": {"from": [0, 0, 32, 18], "to": [32, 18, 32, 18], "easing": "ease-in-out"},
           "transition": {"kind": "slide-left", "frames": 2}},
          {"file": "../green.png", "frames": 4}]
    })");
    // Run without --quiet, as the note is read from standard output.
    const CliResult result
        = runCli({"compose", "--recipe", file("shows/show.json"), "-o", file("own.avi")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(
        "Note: picture 1 (../quad.png) lies outside the show file's folder"))
        << result.standardOutput.toStdString();
    const std::vector<QImage> frames = decodeFrames(file("own.avi"), 32, 18);
    // 6 + 4 frames less the 2 that the slide shares. Frames 4 and 5 are the shared ones.
    ASSERT_EQ(frames.size(), 8u);
    // From exactly the red top-left quarter to exactly the white bottom-right one, the last
    // two frames sliding: round(1/3 x 32) = 11 and round(2/3 x 32) = 21 columns of the next.
    EXPECT_EQ(frames[0].pixel(16, 9), qRgb(255, 0, 0));
    EXPECT_EQ(frames[4].pixel(20, 9), qRgb(255, 255, 255));
    // With 11 columns of the next picture showing, it begins at column 32 - 11 = 21; in frame 5,
    // with 21 columns, it begins at 11. Checking the pixels on both sides of the edge pins it to
    // the exact column.
    EXPECT_EQ(frames[4].pixel(21, 9), qRgb(0, 200, 0));
    EXPECT_EQ(frames[5].pixel(10, 9), qRgb(255, 255, 255));
    EXPECT_EQ(frames[5].pixel(11, 9), qRgb(0, 200, 0));
}

// A caption is drawn by the command line without any screen; a font that is not installed
// gives way to another and the summary says so.
TEST_F(ComposeShowTest, CaptionsAreDrawnAndAMissingFontIsSaid)
{
    writeText("show.json", R"({
        "fps": 25, "size": [64, 36],
        "pictures": [
          {"file": "dark.png", "frames": 2,
           "caption": {"text": "II", "size": 16, "colour": "#ff0000", "position": "top-left",
                       "font": "No Such Font Family"}}]
    })");
    const CliResult result
        = runCli({"compose", "--recipe", file("show.json"), "-o", file("c.avi")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // The expected text stops at the opening quote because the font used instead depends on the
    // machine.
    EXPECT_TRUE(result.standardOutput.contains(
        "Note: caption font \"No Such Font Family\" is not installed; drawn in \""))
        << result.standardOutput.toStdString();
    const std::vector<QImage> frames = decodeFrames(file("c.avi"), 64, 36);
    ASSERT_EQ(frames.size(), 2u);
    // The background has no red at all, so a red value above 128 can come only from the caption.
    int red = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            if (qRed(frames[0].pixel(x, y)) > 128) {
                ++red;
                // Keeps the caption in the left half and the top two thirds of the frame, which
                // checks "top-left" without relying on the letter shapes of one font.
                EXPECT_TRUE(x < 32 && y < 24) << x << ", " << y;
            }
    EXPECT_GT(red, 4);
}

// Each row holds one fault and the words that must name it. Faults in a show file or its pictures
// end with exit code 1, faults in option values with 2. Some show files list no pictures, and even
// then the message must be about the fault in the row.
TEST_F(ComposeShowTest, BadShowFilesAndNamesAreRefusedNamingTheFault)
{
    struct Row
    {
        // Shown by SCOPED_TRACE to tell which row failed.
        const char *name;
        QByteArray file; // empty: no show file
        QStringList arguments;
        int exitCode;
        // A part of the expected error text, not the whole of it.
        const char *message;
    } rows[] = {
        {"not JSON", "{\"fps\": 25,", {}, 1, "show.json: is not a JSON show file"},
        {"unknown key", R"({"fps": 25, "speed": 2})", {}, 1, "show.json: unknown key \"speed\""},
        {"unknown picture key",
         R"({"pictures": [{"file": "quad.png", "count": 3}]})",
         {},
         1,
         "show.json: picture 1: unknown key \"count\""},
        {"empty rectangle",
         R"({"pictures": [{"file": "quad.png", "motion": {"from": [0, 0, 0, 5], "to": [0, 0, 4, 4]}}]})",
         {},
         1,
         "picture 1: motion: \"from\" must have a positive width and height, got [0,0,0,5]"},
        {"negative rectangle",
         R"({"pictures": [{"file": "quad.png", "motion": {"from": [0, 0, 5, 5], "to": [0, 0, 4, -4]}}]})",
         {},
         1,
         "\"to\" must have a positive width and height"},
        {"unknown motion",
         R"({"motion": "spin", "pictures": [{"file": "quad.png"}]})",
         {},
         1,
         "show.json: motion: unknown motion \"spin\""},
        {"too long a transition",
         R"({"pictures": [{"file": "quad.png", "frames": 3, "transition": {"kind": "crossfade", "frames": 4}},
                          {"file": "green.png", "frames": 9}]})",
         {},
         1,
         "quad.png to "},
        {"missing picture", R"({"pictures": [{"file": "gone.png"}]})", {}, 1, "gone.png"},
        {"wrong type", R"({"fps": "fast"})", {}, 1, "show.json: \"fps\" must be a whole number"},
        {"caption without text",
         R"({"pictures": [{"file": "quad.png", "caption": {"size": 20}}]})",
         {},
         1,
         "show.json: picture 1: caption: needs a \"text\""},
        {"unknown caption key",
         R"({"pictures": [{"file": "quad.png", "caption": {"text": "a", "shadow": true}}]})",
         {},
         1,
         "picture 1: caption: unknown key \"shadow\""},
        {"bad caption colour",
         R"({"pictures": [{"file": "quad.png", "caption": {"text": "a", "colour": "#12"}}]})",
         {},
         1,
         "picture 1: caption: \"colour\" must be #rrggbb, #aarrggbb or a colour name, not \"#12\""},
        {"unknown caption position",
         R"({"pictures": [{"file": "quad.png", "caption": {"text": "a", "position": "middle"}}]})",
         {},
         1,
         "picture 1: caption: unknown \"position\" \"middle\""},
        {"caption point outside the frame",
         R"({"pictures": [{"file": "quad.png", "caption": {"text": "a", "position": [0.5, 1.5]}}]})",
         {},
         1,
         "\"position\" must be a place name or [x, y] in fractions of the frame from 0 to 1, got "
         "[0.5,1.5]"},
        {"caption size",
         R"({"pictures": [{"file": "quad.png", "caption": {"text": "a", "size": 0}}]})",
         {},
         1,
         "picture 1: caption: \"size\" must be a number above 0"},
        {"deflicker out of range",
         R"({"deflicker": 1.5, "pictures": [{"file": "quad.png"}]})",
         {},
         1,
         "show.json: \"deflicker\" must be true, false or a strength from 0 to 1, not 1.5"},
        {"unknown sort",
         R"({"sort": "date", "pictures": [{"file": "quad.png"}]})",
         {},
         1,
         "show.json: unknown sort \"date\" (given, natural, taken)"},
        {"unknown --motion", {}, {"--motion", "spin"}, 2, "--motion: unknown motion spin"},
        {"unknown --transition",
         {},
         {"--transition", "dissolve"},
         2,
         "--transition: unknown transition dissolve"},
        {"no strength", {}, {"--motion-strength", "0"}, 2, "--motion-strength"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList arguments = {"compose", "-o", file("bad.avi")};
        if (!row.file.isEmpty()) {
            // Each row overwrites the same show.json, so nothing carries over from the row before.
            writeText("show.json", row.file);
            arguments << "--recipe" << file("show.json");
        } else {
            // A good picture leaves the option as the only thing wrong.
            arguments << file("quad.png");
        }
        arguments << row.arguments;
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(row.message)))
            << result.standardError.toStdString();
        // The output name is shared by all rows, so a video left behind by one would fail the
        // later rows as well.
        EXPECT_FALSE(QFile::exists(file("bad.avi")));
    }
}

// The container, its encoder's settings and the sound come from the show file too.
TEST_F(ComposeShowTest, ShowFileChoosesContainerEncoderAndSound)
{
    // Makes one second of sound beside the show file, which names it by a relative path. The test
    // needs ffmpeg on the search path.
    QProcess tone;
    tone.start("ffmpeg",
               {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ar", "8000",
                file("tone.wav")});
    // The exit code is read only once the process has finished in time.
    ASSERT_TRUE(tone.waitForFinished(30000) && tone.exitCode() == 0);
    writeText("show.json", R"({
        "fps": 25, "size": [32, 18], "container": "mkv", "codec": "h264", "crf": 30,
        "preset": "veryfast", "sound": ["tone.wav"], "transition": "crossfade",
        "pictures": [{"file": "quad.png", "seconds": 1.5}, {"file": "green.png", "seconds": 1.5}]
    })");
    // The extension .out suggests no container, which leaves the choice to the show file. The
    // crossfade has no length there either, and the 50 frames expected below imply one second, 25
    // frames.
    const CliResult result
        = runCli({"compose", "--recipe", file("show.json"), "-o", file("show.out")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // 38 + 37 frames (the first ends at 37.5, to even 38; the second at 75) less a crossfade
    // of 25.
    EXPECT_TRUE(result.standardOutput.contains("50 frames")) << result.standardOutput.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(file("show.out"));
    // The video stream comes first and the sound second; the checks below rely on that order.
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].codecName, "h264");
    EXPECT_EQ(probed[1].codecType, "audio");
}

// Pictures read through Qt on the show's threads once corrupted the heap at exit, in about
// one run of twenty; forty runs, a few at a time, all end cleanly.
TEST_F(ComposeShowTest, RunsThatReadPicturesOnSeveralThreadsEndCleanly)
{
    // The inner loop always starts a full batch, so runs must be a multiple of atOnce: 41 would
    // start 48 processes.
    constexpr int runs = 40, atOnce = 8;
    for (int first = 0; first < runs; first += atOnce) {
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> started;
        for (int run = first; run < first + atOnce; ++run) {
            auto process = std::make_unique<QProcess>();
            // Started directly so that the runs of a batch overlap. Each writes a video of its
            // own, as they would otherwise compete for one file.
            process->start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                           {"compose", "--quiet", "--fps", "25", "--size", "32x18", "--transition",
                            "crossfade", "--transition-seconds", "0.2", "-o",
                            file(QStringLiteral("run%1.avi").arg(run)), file("green.png") + ":10",
                            file("dark.png") + ":12", file("quad.png") + ":10"});
            started.push_back(std::move(process));
        }
        // The whole batch is awaited before the next one starts, which keeps at most eight
        // processes alive.
        for (std::size_t k = 0; k < started.size(); ++k) {
            QProcess &process = *started[k];
            // If this returns early, the QProcess destructors kill the processes of the batch that
            // are still running.
            ASSERT_TRUE(process.waitForFinished(30000));
            // A crash shows up in the exit status; the exit code means something only after a
            // normal exit.
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
                << "run " << first + int(k) << ": " << process.readAllStandardError().toStdString();
            EXPECT_EQ(process.exitCode(), 0);
        }
    }
}

// A show file's deflicker and capture-time order make the same video as the options do; each
// picture takes its own motion to its place in the order; --sort beside the file wins.
TEST_F(ComposeShowTest, ShowFileDeflickersAndOrdersByTimeTaken)
{
    // Given as a, b, c, d; taken as c, a, d, b. Their exposures differ.
    struct Photo
    {
        const char *name;
        double exposure;
        // In UTC c is at 09:00:00.25, thanks to its +01:00, then a at 10:00:00.4, d at 10:00:01
        // and b at 10:00:02, taking times without an offset as they stand.
        CaptureFields taken;
    } photos[] = {
        {"a.jpg", 1.0, {"2024:06:01 10:00:00", "4", {}}},
        {"b.jpg", 1.4, {"2024:06:01 10:00:02", {}, {}}},
        {"c.jpg", 0.7, {"2024:06:01 10:00:00", "25", "+01:00"}},
        {"d.jpg", 1.2, {"2024:06:01 10:00:01", {}, {}}},
    };
    for (const Photo &photo : photos) {
        // In a 32-bit format setPixel takes a colour; in an indexed one it would take a palette
        // index.
        QImage picture = quadrantPicture(64, 36).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb c = picture.pixel(x, y);
                // qRgb keeps only the low 8 bits of a channel, so without the limit 255 x 1.4 =
                // 357 would wrap to 101. At 0.7, 255 becomes 178.
                const auto scaled = [&](int v) { return std::min(255, int(v * photo.exposure)); };
                picture.setPixel(x, y, qRgb(scaled(qRed(c)), scaled(qGreen(c)), scaled(qBlue(c))));
            }
        writeFile(file(photo.name),
                  jpegWithExif(imaging::encodeJpeg(picture, 95), exifTiff(photo.taken)));
    }
    // A fragment of a JSON object: it ends in a comma, so another key must follow it.
    const QByteArray settings = R"("fps": 25, "size": [32, 18], "motion": "zoom-in",
        "transition": {"kind": "crossfade", "frames": 2},)";
    // Belongs to b.jpg in all three lists. Sorting moves that picture from second to last, and
    // this motion must go with it instead of staying with the second place.
    const QByteArray own = R"("motion": {"from": [0, 0, 32, 18], "to": [8, 4, 16, 9]})";
    writeText("sorted.json",
              "{" + settings + R"( "deflicker": 0.8, "sort": "taken", "pictures": [
        {"file": "a.jpg", "frames": 6}, {"file": "b.jpg", "frames": 6, )"
                  + own + R"(},
        {"file": "c.jpg", "frames": 6}, {"file": "d.jpg", "frames": 6}]})");
    // The same show with its pictures already listed as c, a, d, b and no "sort", as the expected
    // result of sorting.
    writeText("in order.json",
              "{" + settings + R"( "deflicker": 0.8, "pictures": [
        {"file": "c.jpg", "frames": 6}, {"file": "a.jpg", "frames": 6},
        {"file": "d.jpg", "frames": 6}, {"file": "b.jpg", "frames": 6, )"
                  + own + R"(}]})");
    // The list as given, with neither "deflicker" nor "sort": what must remain once the options
    // switch both off.
    writeText("plain.json",
              "{" + settings + R"( "pictures": [
        {"file": "a.jpg", "frames": 6}, {"file": "b.jpg", "frames": 6, )"
                  + own + R"(},
        {"file": "c.jpg", "frames": 6}, {"file": "d.jpg", "frames": 6}]})");
    // Returns the bytes of the finished video. A failed run is reported but does not stop the
    // test, as a lambda with a result cannot hold a fatal assertion.
    const auto compose = [&](const QString &output, const QStringList &arguments) {
        const CliResult result
            = runCli(QStringList {"compose", "--quiet", "-o", file(output)} + arguments);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        return readFile(file(output));
    };
    const QByteArray sorted = compose("sorted.avi", {"--recipe", file("sorted.json")});
    // Keeps two empty results from passing as equal videos.
    ASSERT_FALSE(sorted.isEmpty());
    EXPECT_EQ(sorted, compose("in order.avi", {"--recipe", file("in order.json")}));
    // --sort given and --deflicker=0 beside the file leave the file's own list as it is.
    EXPECT_EQ(
        compose("given.avi", {"--recipe", file("sorted.json"), "--sort", "given", "--deflicker=0"}),
        compose("plain.avi", {"--recipe", file("plain.json")}));
    // Shows that sorting and deflickering do change this video, so the equality above is not met
    // by options without effect.
    EXPECT_NE(readFile(file("given.avi")), sorted);

    // Without pictures of its own, the same settings from the file and from options.
    writeText("settings.json", "{" + settings + R"( "deflicker": 0.8, "sort": "taken"})");
    // The file holds settings only and the pictures come as arguments, so "sort" and "deflicker"
    // must apply to those too.
    const QStringList pictures
        = {file("a.jpg") + ":6", file("b.jpg") + ":6", file("c.jpg") + ":6", file("d.jpg") + ":6"};
    const QByteArray fromFile
        = compose("settings.avi", QStringList {"--recipe", file("settings.json")} + pictures);
    // The file gives the crossfade as 2 frames and the options as 0.08 s, which is the same at 25
    // fps: 0.08 x 25 = 2.
    EXPECT_EQ(fromFile,
              compose("options.avi",
                      QStringList {"--fps", "25", "--size", "32x18", "--motion", "zoom-in",
                                   "--transition", "crossfade", "--transition-seconds", "0.08",
                                   "--deflicker=0.8", "--sort", "taken"}
                          + pictures));
    // Sorting stays on here, so the difference comes from deflickering alone.
    EXPECT_NE(fromFile,
              compose("undeflickered.avi",
                      QStringList {"--recipe", file("settings.json"), "--deflicker=0"} + pictures));
}
