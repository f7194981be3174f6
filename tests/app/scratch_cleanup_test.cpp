/*
 * Checks which scratch folders removeAbandonedScratchFolders deletes: the name, the process id in
 * it and the owner must all fit, and a link is left alone. The tests build candidates in a
 * temporary folder, run the clean-up on that folder and look at what remains. The last test takes
 * the folder of a real ScratchFile and compares its name with the same pattern, so that the naming
 * and the clean-up cannot drift apart.
 */
#include "app/scratch_file.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() ? process.processId() : 999999;
}

void writeFile(const QString &name)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
}

struct FolderCase
{
    QString name;
    bool link; // a link to a folder outside, not a folder
    bool stays;
};

TEST(AbandonedScratchFolders, OnlyOurOwnFoldersOfEndedProcessesGo)
{
    TempFolder temp;
    TempFolder outside;
    writeFile(outside.file("keep.txt"));
    const QString ended = QString::number(endedProcessId());
    const QString running = QString::number(QCoreApplication::applicationPid());

    // A fitting name is "pictoreel-", a number, a dash and six characters. "short" has five,
    // "-more" adds a part and "x" spoils the number, so these stay. The second row fits but
    // carries the id of this running test, and the last one fits but is a link.
    const FolderCase cases[] = {
        {"pictoreel-" + ended + "-a1B2c3", false, false},
        {"pictoreel-" + running + "-a1B2c3", false, true},
        {"pictoreel-" + ended + "-short", false, true},
        {"pictoreel-" + ended + "-a1B2c3-more", false, true},
        {"pictoreel-x" + ended + "-a1B2c3", false, true},
        {"other-" + ended + "-a1B2c3", false, true},
        {"pictoreel-" + ended + "-l1nk00", true, true},
    };
    for (const FolderCase &row : cases) {
        const QString path = temp.file(row.name);
        if (row.link) {
            ASSERT_TRUE(QFile::link(outside.path(), path));
            continue;
        }
        // The subfolder and the files make sure that a folder with contents goes as a whole.
        ASSERT_TRUE(QDir().mkpath(path + "/inner"));
        writeFile(path + "/~AWTemp.avi");
        writeFile(path + "/inner/picture.bmp");
        // A link inside a folder that goes is removed as a link: what it points to stays.
        ASSERT_TRUE(QFile::link(outside.path(), path + "/elsewhere"));
    }

    removeAbandonedScratchFolders(temp.path());

    // exists() follows links, so the last row needs both the link and the folder it points to.
    for (const FolderCase &row : cases)
        EXPECT_EQ(QFileInfo(temp.file(row.name)).exists(), row.stays) << row.name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside.file("keep.txt")));
}

TEST(AbandonedScratchFolders, AFolderOfAnotherUserStays)
{
    // Only root may give a folder to another user, so the test is skipped for others.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    TempFolder temp;
    // The name fits the pattern, so the owner is what must keep this folder.
    const QString path = temp.file("pictoreel-" + QString::number(endedProcessId()) + "-zzzzzz");
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    removeAbandonedScratchFolders(temp.path());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(AbandonedScratchFolders, TheScratchFolderOfThisRunIsNamedToBeFound)
{
    ScratchFile scratch;
    const QString name = QFileInfo(scratch.folder()).fileName();
    EXPECT_TRUE(
        name.startsWith(QStringLiteral("pictoreel-%1-").arg(QCoreApplication::applicationPid())))
        << name.toStdString();
    // With the prefix already checked, equal length means that exactly six characters follow it,
    // as the clean-up expects.
    EXPECT_EQ(name.size(),
              QStringLiteral("pictoreel-%1-XXXXXX").arg(QCoreApplication::applicationPid()).size());
}

} // namespace
