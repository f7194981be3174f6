#include "app/scratch_file.h"

#include "imaging/error.h"

#include <QDir>
#include <QFile>

ScratchFile::ScratchFile()
    : dir(QDir::tempPath() + QStringLiteral("/pictoreel-XXXXXX"))
{
    // mkdtemp makes the folder with mode 0700.
    if (!dir.isValid())
        throw pictoreel::Error(
            QStringLiteral("Unable to create a private folder for the scratch file in %1: %2")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), dir.errorString())
                .toStdString());
    folderPath = dir.path();
    name = dir.filePath(QStringLiteral("~AWTemp.avi"));
}

ScratchFile::~ScratchFile()
{
    remove();
}

void ScratchFile::remove()
{
    QFile::remove(name);
    dir.remove();
}
