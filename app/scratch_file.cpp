/*
 * Makes a private folder for the scratch file and clears away folders left by processes that have
 * ended. The constructor only settles the file's name; the file itself is not created here. The
 * clean-up reads the process id back from the folder name, so the constructor's name pattern and
 * the expression below must change together.
 */
#include "app/scratch_file.h"

#include "imaging/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String folderPrefix("pictoreel-");

bool processRuns(pid_t pid)
{
    // EPERM: it runs, as another user.
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

ScratchFile::ScratchFile()
    : dir(QStringLiteral("%1/%2%3-XXXXXX")
              .arg(QDir::tempPath(), folderPrefix)
              .arg(QCoreApplication::applicationPid()))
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

// Failures are ignored and a second call finds nothing left to delete, so the destructor can
// follow an explicit call.
void ScratchFile::remove()
{
    QFile::remove(name);
    dir.remove();
}

void removeAbandonedScratchFolders(const QString &tempFolder)
{
    static const QRegularExpression ours(
        QStringLiteral("^%1(\\d+)-[A-Za-z0-9]{6}$").arg(folderPrefix));
    const QDir temp(tempFolder);
    const QStringList names = temp.entryList({folderPrefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = ours.match(name);
        bool isNumber = false;
        const long pid = match.captured(1).toLong(&isNumber);
        // "pictoreel-4711-a1B2c3" gives 4711. Zero and negative numbers are dropped before kill(),
        // which would take them as process groups. If another program now has the number, the
        // folder stays.
        if (!match.hasMatch() || !isNumber || pid <= 0 || processRuns(pid_t(pid)))
            continue;
        const QString path = temp.filePath(name);
        struct stat info;
        // lstat looks at a link itself, so a link named like a scratch folder is skipped as not
        // being a directory.
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != geteuid())
            continue;
        // Removes links inside as links, without following them.
        QDir(path).removeRecursively();
    }
}
