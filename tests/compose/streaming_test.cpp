/*
 * Checks that BuildFrameList reads pictures while it writes frames, and that a run which fails or
 * is cancelled leaves no partial output behind. WatchedPictures serves as the source and notes at
 * each request how far the writing had come, which it reads from the TestHost that receives the
 * progress. StreamingTest runs the composition, turns its errors into text and lists the output's
 * folder. The tests then compare the requests, the remaining files and the last progress position.
 */
#include "compose/ordered_pool.h"
#include "imaging/error.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/support/test_pictures.h"

#include <QDir>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Pictures made when asked, recording each request and how many frames had been written then.
class WatchedPictures : public compose::PictureSource
{
public:
    WatchedPictures(int count, const TestHost &host)
        : count(count)
        , host(host)
    { }

    int pictureCount() const override { return count; }
    QImage picture(int index) const override
    {
        // Several workers may ask at the same time, so the list of requests is changed under the
        // lock. The request is noted before the possible failure, so a picture that cannot be read
        // is recorded too.
        const std::lock_guard lock(mutex);
        requests.push_back({index, host.framesWritten.load()});
        if (index == failingIndex)
            throw pictoreel::Error("The picture file broken.jpg cannot be read");
        return solidPicture(16, 12, qRgb(index * 20 % 256, 100, 200));
    }

    struct Request
    {
        int index;
        int framesWrittenThen;
    };
    int count;
    const TestHost &host;
    // No index is -1, so no picture fails unless a test sets this.
    int failingIndex = -1;
    // These two are mutable because picture() is const and still has to record its calls.
    mutable std::mutex mutex;
    mutable std::vector<Request> requests;
};

class StreamingTest : public ComposeFixture
{
protected:
    // The files in the output's folder: nothing but what a test put there, and the output.
    QStringList filesLeft() const
    {
        // Hidden files must be listed: the partial file's name starts with a dot, and a forgotten
        // one would go unnoticed otherwise.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Gives the error's text, or an empty string when the run went through.
    std::string run(const compose::PictureSource &pictures, const std::vector<std::int32_t> &counts,
                    const compose::ProprietesAvi &settings)
    {
        try {
            compose::BuildFrameList(pictures, counts, settings, host);
        } catch (const std::exception &error) {
            return error.what();
        }
        return {};
    }
};

} // namespace

TEST_F(StreamingTest, EachPictureIsReadOnceAndOnlyAFewEntriesAheadOfTheWriting)
{
    const int entries = 100;
    WatchedPictures pictures(entries, host);
    const std::vector<std::int32_t> counts(entries, 3);

    EXPECT_EQ(run(pictures, counts, settingsFor(16, 12)), "");

    // Workers read in any order, each at most two entries per worker ahead of the writing.
    std::vector<WatchedPictures::Request> requests = pictures.requests;
    // Once sorted, 100 requests with index i at position i mean that each picture was read exactly
    // once: a repeated or skipped one would shift the rest.
    std::sort(requests.begin(), requests.end(),
              [](const auto &a, const auto &b) { return a.index < b.index; });
    ASSERT_EQ(requests.size(), std::size_t(entries));
    const int ahead = 2 * compose::machineWorkerCount() + 1;
    for (int i = 0; i < entries; ++i) {
        EXPECT_EQ(requests[std::size_t(i)].index, i);
        // With 4 workers ahead is 9, so picture 20 may be asked for once 3 x (20 - 9) = 33 frames
        // are written. For the first pictures the bound is 0 or less and always holds.
        EXPECT_GE(requests[std::size_t(i)].framesWrittenThen, 3 * (i - ahead)) << "entry " << i;
    }
    EXPECT_EQ(decodeFrames(outputName(), 16, 12).size(), std::size_t(3 * entries));
}

TEST_F(StreamingTest, PictureThatCannotBeReadStopsTheRunAndLeavesNothing)
{
    WatchedPictures pictures(6, host);
    pictures.failingIndex = 4;

    EXPECT_EQ(run(pictures, std::vector<std::int32_t>(6, 2), settingsFor(16, 12)),
              "The picture file broken.jpg cannot be read");

    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
    EXPECT_EQ(host.progressPositions.back(), 0);
}

TEST_F(StreamingTest, CancelInTheMiddleLeavesNothingAndKeepsAnExistingFile)
{
    {
        // The inner scope closes the file, so that its text is on the disk before the run starts.
        QFile existing(outputName());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("an older video");
    }
    WatchedPictures pictures(10, host);
    // At 2 frames a picture, the seventh frame is the first of the fourth picture, so the cancel
    // falls inside an entry and not between two.
    host.cancelAfterFrames = 7;

    // Calls BuildFrameList directly, since run() would keep the text and lose the type of the
    // exception.
    try {
        compose::BuildFrameList(pictures, std::vector<std::int32_t>(10, 2), settingsFor(16, 12),
                                host);
        FAIL() << "the run was not cancelled";
    } catch (const compose::RunCancelled &cancelled) {
        EXPECT_STREQ(cancelled.what(), "The video was not written: the run was cancelled");
    }

    // The cancel has to be noticed before another frame is written; an eighth would show here.
    EXPECT_EQ(host.framesWritten.load(), 7);
    EXPECT_EQ(filesLeft(), QStringList {"movie.avi"});
    QFile existing(outputName());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "an older video");
    EXPECT_EQ(host.progressPositions.back(), 0);
}

TEST_F(StreamingTest, OutputIsWrittenUnderANameThatSaysWhatItIs)
{
    WatchedPictures pictures(3, host);
    // The host updates framesWritten before it calls this, so the folder is listed after the
    // second of six frames, while the output is still unfinished.
    host.onProgress = [&] {
        if (host.framesWritten == 2)
            host.filesSeen = filesLeft();
    };

    EXPECT_EQ(run(pictures, {2, 2, 2}, settingsFor(16, 12)), "");

    EXPECT_EQ(host.filesSeen,
              QStringList {QStringLiteral(".movie.avi.partial-%1").arg(::getpid())});
    // The finished file has taken its final name and the partial one is gone.
    EXPECT_EQ(filesLeft(), QStringList {"movie.avi"});
}

TEST_F(StreamingTest, UncompressedRunThatCannotFitStopsAtOnce)
{
    WatchedPictures pictures(1, host);
    // 8000 x 8000 at 24 bits is 192 MB a frame: a million frames fit on no disk.
    const std::string message = run(pictures, {1000000}, settingsFor(8000, 8000));

    // The end of the message depends on the free space of the machine, so only its start is
    // compared: rfind with position 0 finds the text there or nowhere. The size is 192 MB x
    // 1,000,000 = 192.0 TB.
    EXPECT_EQ(message.rfind("There is not enough free space for the AVI file "
                                + outputName().toStdString() + ": it needs 192.0 TB and ",
                            0),
              0u)
        << message;
    // The space is checked before any picture is read or any file is left in the folder.
    EXPECT_TRUE(pictures.requests.empty()) << "a picture was read";
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(StreamingTest, DiskThatFillsDuringACompressedRunLeavesNoPartialFile)
{
    compression.codecId = "mjpeg";
    WatchedPictures pictures(30, host);
    // The file size limit stands in for a full disk: writes past it fail as they would there.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard one stays, so an ordinary process may raise the
    // soft limit again afterwards.
    limited.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const std::string message
        = run(pictures, std::vector<std::int32_t>(30, 2), settingsFor(64, 64));

    // The limit and the signal handler hold for the whole process, so they are put back before the
    // checks, whose own output and the later tests would be subject to them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message,
              "Unable to save the AVI file " + outputName().toStdString()
                  + ": the disk is full or the file may grow no larger");
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
}
