// The picture list reads its files when a picture is asked for: these cases check that what
// it reads is what was added, that a file changed since is refused by name, and that the
// cache stays within its budget.
#include "app/picture_list.h"
#include "compose/composition.h"
#include "imaging/error.h"
#include "imaging/picture_reader.h"
#include "tests/compose/test_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

extern "C" {
#include <gif_lib.h>
}

namespace {

// Gives each test its own folder and the means to write pictures into it. The tests change,
// replace and delete these files, so they must not share them.
class ListReading : public testing::Test
{
protected:
    // Returns the path so that a call can stand directly inside appendFile. The :: in the body
    // reaches the free function of the same name, which this member hides.
    QString writePicture(const QString &name, QSize size, QColor colour)
    {
        const QString path = folder.file(name);
        ::writePicture(solidPicture(size.width(), size.height(), colour.rgb()), path, 100);
        return path;
    }

    // A GIF of 24 x 16 whose frame 0 fills the screen with colour 0 and whose frame k > 0
    // draws only a band of colour k at x = 4k, so that each frame shows the ones before it.
    QString writeLayeredGif(const QString &name, const std::vector<QColor> &colours)
    {
        const QString path = folder.file(name);
        int error = 0;
        GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
        EXPECT_TRUE(gif) << GifErrorString(error);
        // giflib accepts only powers of two as the size of a map, so there are eight entries even
        // when fewer colours are given.
        ColorMapObject *map = GifMakeMapObject(8, nullptr);
        for (std::size_t k = 0; k < colours.size(); ++k)
            map->Colors[k] = {GifByteType(colours[k].red()), GifByteType(colours[k].green()),
                              GifByteType(colours[k].blue())};
        // From here on written turns false at the first failing call and the loops stop, so that
        // one check after them covers every step.
        bool written = EGifPutScreenDesc(gif, 24, 16, 8, 0, map) == GIF_OK;
        for (std::size_t k = 0; k < colours.size() && written; ++k) {
            // Left in place for the next frame.
            const GraphicsControlBlock keep {DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&keep, extension);
            // Frame 5 covers x = 20 to 23, the last band inside the 24 pixel screen. A seventh
            // colour would start at x = 24, so callers may pass six at most.
            const int left = k == 0 ? 0 : int(k) * 4, width = k == 0 ? 24 : 4;
            written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK
                && EGifPutImageDesc(gif, left, 0, width, 16, false, nullptr) == GIF_OK;
            // The frame has no colour map of its own, so the value k is looked up in the map of
            // the screen, where entry k is colours[k].
            std::vector<GifPixelType> row(static_cast<size_t>(width), static_cast<GifPixelType>(k));
            for (int y = 0; y < 16 && written; ++y)
                written = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
        // giflib made its own copy of the map for the screen, so this one still has to be freed
        // here.
        GifFreeMapObject(map);
        return path;
    }

    TempFolder folder;
};

// The colour in the middle of a picture, each channel taken as off or on: JPEG shifts them a
// little.
QColor colourOf(const QImage &picture)
{
    // Tells colours apart only when their channels are near 0 or 255. A red that JPEG turned into
    // (254, 1, 0) comes back as (255, 0, 0), but a mid grey of 160 would come back as white.
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const auto onOff = [](int channel) { return channel > 127 ? 255 : 0; };
    return QColor(onOff(middle.red()), onOff(middle.green()), onOff(middle.blue()));
}

// Entries as "name=colour" in list order, so a check shows names and pictures staying paired.
std::string namesAndColours(const PictureList &list)
{
    // The repetition count follows the colour, and each entry ends in a space, as in
    // "red.bmp=#ff0000:1 ". The expected strings need that last space too.
    std::string text;
    for (int i = 0; i < list.size(); ++i)
        text += list.name(i).toStdString() + "=" + colourOf(list.picture(i)).name().toStdString()
            + ":" + std::to_string(list.count(i)) + " ";
    return text;
}

// The message of the error that command throws; empty when it throws none.
QString errorOf(const std::function<void()> &command)
{
    // Only pictoreel::Error is turned into text. Any other exception leaves this function and
    // fails the test that called it.
    try {
        command();
    } catch (const pictoreel::Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

TEST_F(ListReading, OperationsKeepEachEntryWithTheFileItCameFrom)
{
    // Each row changes a list of red, green and blue, and after is what namesAndColours must then
    // return. The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct
    {
        const char *name;
        void (*operation)(PictureList &);
        const char *after;
    } cases[] = {
        {"as added", [](PictureList &) {},
         "red.bmp=#ff0000:1 green.jpg=#00ff00:1 blue.bmp=#0000ff:1 "},
        {"remove the middle", [](PictureList &l) { l.remove(1); },
         "red.bmp=#ff0000:1 blue.bmp=#0000ff:1 "},
        {"move the first down", [](PictureList &l) { l.moveDown(0); },
         "green.jpg=#00ff00:1 red.bmp=#ff0000:1 blue.bmp=#0000ff:1 "},
        {"move the last up and count it",
         [](PictureList &l) {
             // The list is now red, blue, green, so entry 1 in the next line is blue and receives
             // the 7.
             l.moveUp(2);
             l.setCount(1, 7);
         },
         "red.bmp=#ff0000:1 blue.bmp=#0000ff:7 green.jpg=#00ff00:1 "},
        {"edit one, then move it",
         [](PictureList &l) {
             // The name stays red.bmp while the picture becomes white. With a budget of 0 the list
             // must still return the white picture and not read the red one from the file again.
             l.setPicture(0, solidPicture(8, 8, qRgb(255, 255, 255), QImage::Format_BGR888));
             l.moveDown(0);
         },
         "green.jpg=#00ff00:1 red.bmp=#ffffff:1 blue.bmp=#0000ff:1 "},
    };
    writePicture("red.bmp", {8, 6}, Qt::red);
    writePicture("green.jpg", {16, 16}, Qt::green);
    writePicture("blue.bmp", {8, 6}, Qt::blue);
    // With no cache every picture is read from its file when asked for.
    for (const qsizetype budget : {qsizetype(0), PictureList::defaultCacheBytes}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (budget ? ", cached" : ", read each time"));
            PictureList list(budget);
            for (const char *name : {"red.bmp", "green.jpg", "blue.bmp"})
                EXPECT_EQ(list.appendFile(folder.file(QLatin1String(name))).entries, 1);
            c.operation(list);
            EXPECT_EQ(namesAndColours(list), c.after);
            EXPECT_EQ(list.RepetitionCounts().size(), size_t(list.size()));
        }
    }
}

TEST_F(ListReading, GifFramesReadWhenNeededEqualThoseReadWhenAdded)
{
    // Six colours make six frames, and frame k shows red with the bands 1 to k drawn over it.
    const QString path = writeLayeredGif(
        "layers.gif", {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta});
    // Reading the whole file at once gives the reference that every later single read is compared
    // with.
    const std::vector<imaging::NamedPicture> added = imaging::readPictureFile(path);
    ASSERT_EQ(added.size(), 6u);
    // Budgets: nothing kept, room for two frames, room for all.
    const qsizetype frameBytes = added[0].picture.sizeInBytes();
    for (const qsizetype budget : {qsizetype(0), 2 * frameBytes, 100 * frameBytes}) {
        SCOPED_TRACE(budget);
        PictureList list(budget);
        const PictureList::AddedFile file = list.appendFile(path);
        EXPECT_EQ(file.entries, 6);
        EXPECT_EQ(file.firstPicture, added[0].picture);
        // Backwards, then forwards: each frame shows the frames before it.
        for (int k : {5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5}) {
            EXPECT_EQ(list.name(k), added[size_t(k)].name);
            EXPECT_EQ(list.picture(k), added[size_t(k)].picture) << "frame " << k;
        }
        // Entry 2 is now frame 3 of the file. The list must go on reading by the frame's place in
        // the file and not by its place in the list, and the name keeps its number as well.
        list.remove(2);
        EXPECT_EQ(list.picture(2), added[3].picture);
        EXPECT_EQ(list.name(2), QStringLiteral("layers.gif_3"));
    }
    // Frame 5 itself draws only x = 20 to 23, so the red at x = 1 can come only from frame 0,
    // while x = 21 lies in its own magenta band.
    EXPECT_EQ(added[5].picture.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(added[5].picture.pixelColor(21, 1), QColor(Qt::magenta));
}

TEST_F(ListReading, EditedPictureSurvivesEvictionBitForBit)
{
    writePicture("other.bmp", {64, 64}, Qt::gray);
    QImage indexed = noisePicture(13, 7).convertToFormat(QImage::Format_Indexed8);
    // The formats store pixels in different ways, and most of the rows end in padding: 37 pixels
    // of three bytes are 111 bytes, which QImage stores as 112. Noise makes a shifted row or a
    // swapped channel show up.
    for (const QImage &edited : {noisePicture(37, 21).convertToFormat(QImage::Format_BGR888),
                                 noisePicture(5, 3).convertToFormat(QImage::Format_Mono), indexed,
                                 noisePicture(9, 9).convertToFormat(QImage::Format_ARGB32)}) {
        SCOPED_TRACE(edited.format());
        // Room for the file's picture only: adding it evicts the edited one.
        PictureList list(QImage(64, 64, QImage::Format_RGB32).sizeInBytes());
        ASSERT_EQ(list.appendFile(folder.file(QStringLiteral("other.bmp"))).entries, 1);
        // The edited picture enters the list both ways, as a replacement for a file's picture and
        // as a new entry that never had a file. Neither can be read back from other.bmp.
        list.setPicture(0, edited);
        list.append(QStringLiteral("FXother.bmp"), edited);
        list.appendFile(folder.file(QStringLiteral("other.bmp")));
        for (int entry : {0, 1}) {
            const QImage back = list.picture(entry);
            EXPECT_EQ(back.format(), edited.format());
            EXPECT_EQ(back.colorTable(), edited.colorTable());
            EXPECT_EQ(back, edited);
        }
    }
}

TEST_F(ListReading, CacheNeverHoldsMoreThanItsBudget)
{
    const QImage one(40, 30, QImage::Format_RGB32);
    // One picture takes 40 x 30 x 4 = 4800 bytes, so the budget is 12000: room for two such
    // pictures but not for a third.
    const qsizetype budget = one.sizeInBytes() * 5 / 2;
    PictureList list(budget);
    for (int i = 0; i < 6; ++i) {
        // The red channel holds the number of the picture, so that a read returning the wrong file
        // is noticed below.
        list.appendFile(writePicture(QStringLiteral("p%1.bmp").arg(i), {40, 30}, QColor(i, 0, 0)));
        EXPECT_LE(list.cachedBytes(), budget);
    }
    EXPECT_GT(list.cachedBytes(), 0);
    // Jumping between the ends of the list asks mostly for pictures that have had to make room for
    // others. The last 0 repeats the one just read.
    for (int i : {0, 5, 1, 4, 2, 3, 0, 0}) {
        EXPECT_EQ(list.picture(i).pixelColor(0, 0), QColor(i, 0, 0));
        EXPECT_LE(list.cachedBytes(), budget);
    }
    // A picture larger than the whole budget is read, shown and not kept.
    const qsizetype before = list.cachedBytes();
    list.appendFile(writePicture(QStringLiteral("large.bmp"), {200, 100}, Qt::white));
    EXPECT_EQ(colourOf(list.picture(6)), QColor(Qt::white));
    EXPECT_LE(list.cachedBytes(), before);
    // At three bytes a pixel this one takes 60000 bytes, five times the budget, so an edited
    // picture must not push the cache over its limit either.
    list.setPicture(6, noisePicture(200, 100).convertToFormat(QImage::Format_BGR888));
    EXPECT_LE(list.cachedBytes(), budget);
    list.clear();
    EXPECT_EQ(list.cachedBytes(), 0);
}

TEST_F(ListReading, PicturesCanBeReadFromAnotherThread)
{
    // Eleven entries share room for two small pictures, so the two threads keep pushing each
    // other's pictures out of the cache while they read.
    PictureList list(QImage(20, 20, QImage::Format_RGB32).sizeInBytes() * 2);
    for (int i = 0; i < 8; ++i)
        list.appendFile(writePicture(QStringLiteral("p%1.bmp").arg(i), {20, 20}, QColor(0, i, 0)));
    list.appendFile(writeLayeredGif("layers.gif", {Qt::red, Qt::green, Qt::blue}));
    // The frames are read here without the list, so that its GIF reading is compared with
    // something independent. They are entries 8 to 10, after the eight bitmaps.
    const std::vector<imaging::NamedPicture> gif
        = imaging::readPictureFile(folder.file("layers.gif"));
    std::vector<QImage> expected;
    for (int i = 0; i < list.size(); ++i)
        expected.push_back(i < 8 ? list.picture(i) : gif[size_t(i - 8)].picture);

    // A run reads on its worker thread while the window shows pictures on its own.
    std::atomic<int> wrong {0};
    // Counts differences rather than stopping at the first. The counter is atomic because both
    // threads add to it.
    const auto readAll = [&](bool backwards) {
        for (int round = 0; round < 20; ++round)
            for (int n = 0; n < list.size(); ++n) {
                const int i = backwards ? list.size() - 1 - n : n;
                if (list.picture(i) != expected[size_t(i)])
                    ++wrong;
            }
    };
    // The worker goes forwards while this thread goes backwards, so that they mostly want
    // different pictures at the same moment.
    std::thread worker(readAll, false);
    readAll(true);
    // The worker uses list, expected and wrong by reference, so it must have ended before the
    // result is read and these objects go away.
    worker.join();
    EXPECT_EQ(wrong, 0);
}

// How a file can stop being what was added.
struct FileChange
{
    const char *name;
    // Receives the full path of a file that is already in the list. An ASSERT in such a function
    // leaves only that function, and the calling test goes on.
    void (*change)(const QString &path);
};

const FileChange fileChanges[] = {
    {"deleted", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }},
    {"truncated", [](const QString &path) { ASSERT_TRUE(QFile::resize(path, 100)); }},
    {"replaced by text",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write("this is not a picture any more\n");
     }},
    {"renamed away",
     [](const QString &path) { ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old"))); }},
    {"replaced by another picture of the same size",
     [](const QString &path) {
         // The new picture is written beside the old one and then moved over it.
         // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
         const QString written = path + QStringLiteral(".new");
         ASSERT_TRUE(solidPicture(40, 30, qRgb(0, 0, 0)).save(written, "BMP"));
         // With equal sizes, the length of the file alone cannot reveal the change.
         ASSERT_EQ(QFileInfo(written).size(), QFileInfo(path).size());
         std::filesystem::rename(written.toStdString(), path.toStdString());
     }},
};

TEST_F(ListReading, FileChangedAfterAddingStopsTheRunNamingItAndWritesNothing)
{
    for (const FileChange &c : fileChanges) {
        // The change must be noticed in both modes: with a cache, the old picture may still be in
        // memory and must not be handed out as if the file were unchanged.
        for (const qsizetype budget : {qsizetype(0), PictureList::defaultCacheBytes}) {
            SCOPED_TRACE(std::string(c.name) + (budget ? ", cached" : ", read each time"));
            // Both files are written anew each round, because the change of the round before has
            // removed or spoilt photo.bmp.
            const QString kept = writePicture(QStringLiteral("kept.bmp"), {40, 30}, Qt::green);
            const QString path = writePicture(QStringLiteral("photo.bmp"), {40, 30}, Qt::red);
            PictureList list(budget);
            list.appendFile(kept);
            list.appendFile(path);
            c.change(path);

            // The message must hold the full path in quotes, written with the separators of the
            // platform.
            const QString named = QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
            EXPECT_TRUE(errorOf([&] { list.picture(1); }).contains(named));
            // A changed file affects its own entry only; the other one can still be read.
            EXPECT_EQ(colourOf(list.picture(0)), QColor(Qt::green));

            TestHost host;
            TestCompression compression("raw");
            host.chosenName = folder.file(QStringLiteral("movie"));
            compose::ProprietesAvi settings;
            settings.AviWidth = 40;
            settings.AviHeight = 30;
            // The first entry is intact and only the second fails, so the run has a usable picture
            // before it meets the error.
            const QString message = errorOf(
                [&] { compose::BuildFrameList(list, list.RepetitionCounts(), settings, host); });
            EXPECT_TRUE(message.contains(named)) << message.toStdString();
            // The pattern matches movie.avi as well as names with something added after .avi, so a
            // partly written file would be found too.
            EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.avi*")}), QStringList());
            // Left behind by the "renamed away" change. QFile::rename does not overwrite, so the
            // next round with the other budget would fail if it stayed.
            QFile::remove(path + QStringLiteral(".old"));
        }
    }
}

} // namespace

TEST_F(ListReading, LargeJpegsAreDrawnFromASmallerDecodeOnlyWhenTheHintAllows)
{
    // Far larger than drawn: 800 x 600 drawn in 100 x 75.
    const imaging::DecodeHint small {[](QSize) { return QSize(100, 75); }};
    PictureList list(0); // no cache, so that each read goes to the file
    list.appendFile(writePicture("large.jpg", {800, 600}, Qt::darkCyan));
    list.appendFile(writeLayeredGif("frames.gif", {Qt::red, Qt::green, Qt::blue}));

    // 100 x 75 is an eighth of 800 x 600 each way. The picture is the small one, while fullSize
    // still reports the size of the photo.
    const compose::SourcePicture reduced = list.pictureToDraw(0, small);
    EXPECT_EQ(reduced.picture.size(), QSize(100, 75));
    EXPECT_EQ(reduced.fullSize, QSize(800, 600));
    // An empty hint gives no drawn size, so the photo has to come back whole even though the same
    // entry was just read smaller.
    const compose::SourcePicture whole = list.pictureToDraw(0, {});
    EXPECT_EQ(whole.picture.size(), QSize(800, 600));
    EXPECT_EQ(whole.fullSize, QSize(800, 600));
    // Frames of a file of several pictures are read together, at full size.
    const compose::SourcePicture frame = list.pictureToDraw(2, small);
    // Entry 2 is the second frame of the GIF, since large.jpg is entry 0 and the frames follow
    // from 1.
    EXPECT_EQ(frame.picture.size(), QSize(24, 16));
    EXPECT_EQ(frame.fullSize, QSize(24, 16));
}
