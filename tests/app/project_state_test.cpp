/*
 * Checks what exists when the program starts and what is gone when it ends. A scratch file object
 * owns a private folder, whose name and permissions are checked while it lives and whose absence
 * is checked after its scope closes. The main form is tested the same way: first its starting
 * values, then the removal of its scratch file and folder.
 */
#include "app/form1.h"
#include "app/scratch_file.h"
#include "fx/fx_changed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(ScratchFile, LivesInAPrivateFolderRemovedWithIt)
{
    // Declared outside the inner scope because the paths are still needed after the objects that
    // own them are gone.
    QString folder, name;
    {
        ScratchFile scratch;
        folder = scratch.folder();
        name = scratch.fileName();
        EXPECT_EQ(QFileInfo(name).fileName(), "~AWTemp.avi");
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        struct stat status
        {
        };
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask keeps the set-id and sticky bits besides the permissions, so the mode must be
        // exactly 0700: full access for the owner and none for others.
        EXPECT_EQ(status.st_mode & 07777, 0700u);

        ScratchFile other;
        EXPECT_NE(other.fileName(), name) << "two copies of the program share a scratch file";

        // Declared after scratch, so it is destroyed and closed first, before the folder is
        // removed.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(folder));
    {
        // No file written: closing reports nothing and still removes the folder.
        ScratchFile scratch;
        folder = scratch.folder();
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(TForm1, StartsWithTheProjectStartValues)
{
    QString scratch;
    {
        TForm1 form;
        EXPECT_EQ(form.windowTitle(), "Pictoreel 3.0");
        const compose::ProprietesAvi &settings = form.proprietes_AVI;
        EXPECT_EQ(settings.FramesPerSecond, 24);
        EXPECT_EQ(settings.AviWidth, 0);
        EXPECT_EQ(settings.AviHeight, 0);
        EXPECT_TRUE(settings.WaveFile.isEmpty());
        EXPECT_TRUE(settings.StretchToFrame);
        EXPECT_EQ(settings.SameCount, 1);
        EXPECT_EQ(settings.PixelBits, 24);
        EXPECT_FALSE(settings.AllSame);
        // This flag is kept outside the form, unlike the settings above.
        EXPECT_FALSE(fx::FxChanged);
        EXPECT_TRUE(form.pictureList.isEmpty());
        EXPECT_TRUE(form.pictureList.RepetitionCounts().empty());
        scratch = form.ScratchFileName;
        EXPECT_EQ(QFileInfo(scratch).fileName(), "~AWTemp.avi");
        // Creates the file so that the form has something to delete; opening it for writing is
        // enough.
        QFile file(scratch);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(scratch).absolutePath()));
}
