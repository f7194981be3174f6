/*
 * These tests take a show through its JSON file and check that nothing is lost on the way, neither
 * the entries and their counts nor the settings and what single pictures have of their own. Most
 * of them save from the window, clear it, open the file again and compare the list, the settings
 * or the bytes of a second save. Others make the video both in the window and with the command
 * line and expect identical bytes. Because New leaves the settings alone, the tests reset these
 * themselves before opening a show; otherwise a setting missing from the file would go unnoticed.
 */
#include "imaging/jpeg_codec.h"
#include "tests/app/window_driver.h"
#include "tests/cli/run_cli.h"
#include "tests/imaging/photo_files.h"
#include "tests/support/test_files.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class ShowFiles : public MainWindowTest
{
protected:
    // Gives the settings and entry 1 values that differ from each other, so a show file that mixed
    // up the two, or dropped one of them, would fail the comparisons.
    void SetUp() override
    {
        addRedGreenBlue();
        setCount(0, QStringLiteral("3"));
        setCount(1, QStringLiteral("5"));
        setCount(2, QStringLiteral("4"));
        compose::ProprietesAvi &settings = form.proprietes_AVI;
        settings.FramesPerSecond = 25;
        settings.AviWidth = 32;
        settings.AviHeight = 24;
        settings.Motion = compose::MotionKind::PanUp;
        settings.Transition = compose::TransitionKind::Crossfade;
        // At 25 frames per second 0.08 s is exactly 2 frames.
        settings.TransitionSeconds = 0.08;
        // Entry 1 alone gets a motion, transition and caption of its own. Its transition is given
        // in frames, 3 of them, where the setting for the whole show is in seconds.
        compose::PictureShow own;
        own.motion = {compose::MotionKind::Rectangles, 0.2, QRectF(1, 2, 30.5, 20),
                      QRectF(10, 5, 16, 12), compose::Easing::EaseInOut};
        own.transition = {compose::TransitionKind::WipeUp, 3};
        own.caption.text = QStringLiteral("Hi");
        own.caption.size = 9;
        own.caption.colour = QColor(255, 255, 0);
        own.caption.place = compose::CaptionPlace::TopRight;
        form.pictureList.setOwnShow(1, own);
    }

    // Fails the test when the file is missing, so two runs that wrote nothing never compare equal.
    QByteArray bytesOf(const QString &name) const { return readFile(folder.file(name)); }

    // The file name is registered first, since the save dialog opens inside trigger() and has to
    // be answered there.
    void saveShow(const QString &name)
    {
        answers.chooseFile(folder.file(name));
        form.SaveShow1->trigger();
        EXPECT_TRUE(answers.answered());
    }
};

using PhotoShowFiles = ShowFiles;

} // namespace

// Saved, opened again after "New" and saved once more: the same file, the same list.
TEST_F(ShowFiles, SavedAndOpenedAgainGivesTheSameShow)
{
    saveShow(QStringLiteral("show.json"));
    // Copies, because New and the reset below wipe the originals.
    const std::vector<std::optional<compose::PictureShow>> shows = form.pictureList.OwnShows();
    const compose::ProprietesAvi settings = form.proprietes_AVI;
    form.New1Click();
    // New keeps the settings, so they are put back to their defaults by hand. The values compared
    // further down can then only come from the file.
    form.proprietes_AVI = compose::ProprietesAvi {};

    answers.chooseFile(folder.file(QStringLiteral("show.json")));
    form.OpenShow1->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(entryNames(), (QStringList {"red.bmp", "green.jpg", "blue.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {3, 5, 4}));
    EXPECT_EQ(form.proprietes_AVI, settings);
    ASSERT_EQ(form.pictureList.OwnShows().size(), 3u);
    EXPECT_EQ(form.pictureList.OwnShows()[1], shows[1]);
    // An entry without a show of its own comes back without one, not with one made of default
    // values.
    EXPECT_FALSE(form.pictureList.OwnShows()[0]);

    saveShow(QStringLiteral("again.json"));
    // Comparing the bytes also covers whatever the checks above do not look at.
    EXPECT_EQ(bytesOf(QStringLiteral("show.json")), bytesOf(QStringLiteral("again.json")));
}

// The window's video and the command line's from the saved show are the same bytes.
TEST_F(ShowFiles, WindowAndCommandLineMakeTheSameVideo)
{
    saveShow(QStringLiteral("show.json"));
    expectCreateAvi(folder.file(QStringLiteral("window")));
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    // The show file is the only thing the command line is given to work from, apart from the
    // output name.
    const CliResult result
        = runCli({"compose", "--quiet", "--recipe", folder.file(QStringLiteral("show.json")), "-o",
                  folder.file(QStringLiteral("cli.avi"))});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QByteArray window = bytesOf(QStringLiteral("window.avi"));
    // Two empty files would compare equal, so the window's video must have content for the
    // comparison to mean anything.
    EXPECT_FALSE(window.isEmpty());
    EXPECT_EQ(window, bytesOf(QStringLiteral("cli.avi")));
}

// A show naming a picture that is not there is refused and leaves the list as it was.
TEST_F(ShowFiles, AShowWithAMissingPictureLeavesTheWindowAsItWas)
{
    QFile file(folder.file(QStringLiteral("gone.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The picture that exists comes first, so an opening that added entries as it went would
    // already have changed the list when it met gone.png.
    file.write(R"({"pictures": [{"file": "red.bmp"}, {"file": "gone.png"}]})");
    file.close();
    answers.chooseFile(folder.file(QStringLiteral("gone.json")));
    QString text;
    // The text is filled in while trigger() runs, when the error box comes up, and is read only
    // after that.
    expectErrorBox(&text);
    form.OpenShow1->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_TRUE(text.contains(QStringLiteral("gone.png"))) << text.toStdString();
    EXPECT_EQ(entryNames(), (QStringList {"red.bmp", "green.jpg", "blue.bmp"}));
}

// Deflicker and the order taken go into the show file and come back from it; the window, the
// show file and the options make the same video.
TEST_F(PhotoShowFiles, DeflickerAndTheOrderTakenGoThroughTheShowFile)
{
    // Removes the three coloured pictures from SetUp, as this test works with photos that carry a
    // time.
    form.New1Click();
    struct Photo
    {
        const char *name;
        int grey;
        // The times are one second apart, and their order, early, middle, late, is neither the
        // order in which the files are given nor the alphabetical one. Only a sort by these times
        // can produce it.
        const char *taken;
    } photos[] = {{"late.jpg", 150, "2024:06:01 10:00:02"},
                  {"early.jpg", 90, "2024:06:01 10:00:00"},
                  {"middle.jpg", 120, "2024:06:01 10:00:01"}};
    QStringList given;
    for (const Photo &photo : photos) {
        // The brightness differs from photo to photo, 150, 90 and 120, which gives deflicker
        // something to even out. Within a photo green falls with x and blue with y, so that motion
        // changes the picture; the lowest value is 90 - 31 = 59, well above zero.
        QImage picture(32, 24, QImage::Format_RGB32);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                picture.setPixel(x, y, qRgb(photo.grey, photo.grey - x, photo.grey - y));
        QFile file(folder.file(photo.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegWithExif(imaging::encodeJpeg(picture, 95), exifTiff({photo.taken, {}, {}})));
        given << photo.name;
    }
    addThroughDialog(given);
    for (int entry = 0; entry < 3; ++entry)
        setCount(entry, QStringLiteral("6"));
    // A reference to the window's own settings: what is assigned through it, here and after New,
    // takes effect in the window.
    compose::ProprietesAvi &settings = form.proprietes_AVI;
    settings.FramesPerSecond = 25;
    settings.AviWidth = 32;
    settings.AviHeight = 24;
    settings.Motion = compose::MotionKind::PanUp;
    settings.Transition = compose::TransitionKind::Crossfade;
    settings.TransitionSeconds = 0.08;
    settings.Deflicker = 0.7;
    saveShow(QStringLiteral("unsorted.json"));
    // As long as the list has not been sorted, the file says nothing about an order.
    EXPECT_FALSE(bytesOf(QStringLiteral("unsorted.json")).contains("\"sort\""));

    form.SortByTimeTaken1->trigger();
    ASSERT_EQ(entryNames(), (QStringList {"early.jpg", "middle.jpg", "late.jpg"}));
    saveShow(QStringLiteral("show.json"));
    // Kept until the end, where the show opened from reordered.json and saved again has to give
    // the same bytes.
    const QByteArray saved = bytesOf(QStringLiteral("show.json"));
    EXPECT_TRUE(saved.contains("\"deflicker\": 0.7")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"sort\": \"taken\"")) << saved.toStdString();
    expectCreateAvi(folder.file(QStringLiteral("window")));
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    // A copy, as the settings behind the reference are reset just below.
    const compose::ProprietesAvi before = settings;

    form.New1Click();
    settings = compose::ProprietesAvi {};
    answers.chooseFile(folder.file(QStringLiteral("unsorted.json")));
    form.OpenShow1->trigger();
    EXPECT_TRUE(answers.answered());
    // Without a sort entry the pictures come back in the order in which they stand in the file.
    EXPECT_EQ(entryNames(), (QStringList {"late.jpg", "early.jpg", "middle.jpg"}));
    // A show file with the pictures in another order, sorted when it is opened.
    QByteArray reordered = bytesOf(QStringLiteral("unsorted.json"));
    // Puts the sort entry in front of the list of pictures and leaves their order alone: the file
    // still names late, early, middle, and opening it has to do the sorting.
    reordered.replace("\"pictures\"", "\"sort\": \"taken\", \"pictures\"");
    QFile file(folder.file(QStringLiteral("reordered.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reordered);
    file.close();
    answers.chooseFile(folder.file(QStringLiteral("reordered.json")));
    form.OpenShow1->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(entryNames(), (QStringList {"early.jpg", "middle.jpg", "late.jpg"}));
    EXPECT_EQ(settings, before);
    saveShow(QStringLiteral("again.json"));
    // Although the pictures stood in another order in reordered.json, saving writes them as
    // sorted, just as after the menu command.
    EXPECT_EQ(bytesOf(QStringLiteral("again.json")), saved);

    const QByteArray window = bytesOf(QStringLiteral("window.avi"));
    ASSERT_FALSE(window.isEmpty());
    // The same video is asked for in two ways, once from the show file and once with options
    // alone. The options repeat every setting made above, and the photos are given unsorted with
    // :6 as their count.
    for (const QStringList &arguments :
         {QStringList {"--recipe", folder.file(QStringLiteral("reordered.json"))},
          QStringList {"--fps", "25", "--size", "32x24", "--motion", "pan-up", "--transition",
                       "crossfade", "--transition-seconds", "0.08", "--deflicker=0.7", "--sort",
                       "taken", folder.file("late.jpg") + ":6", folder.file("early.jpg") + ":6",
                       folder.file("middle.jpg") + ":6"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = runCli(
            QStringList {"compose", "--quiet", "-o", folder.file(QStringLiteral("cli.avi"))}
            + arguments);
        // Both passes write to cli.avi, so a failed run must end the test here, before the file of
        // an earlier pass could be compared.
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(bytesOf(QStringLiteral("cli.avi")), window);
    }
}
