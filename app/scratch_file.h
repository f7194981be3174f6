#pragma once

#include <QString>
#include <QTemporaryDir>

// The scratch AVI file that every composition run writes first. It lives in a folder made
// for this process alone (mode 0700) inside the temporary folder, so two running copies of
// the program never share it and no other user can put a link in its place. The file and
// the folder are removed by remove(), at the latest when the object goes. The folder's name
// carries the process id, so a folder left by a program that was killed can be told apart
// from one in use (see removeAbandonedScratchFolders).
class ScratchFile
{
public:
    // Throws pictoreel::Error when the private folder cannot be made.
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // The full name of "~AWTemp.avi" inside the private folder.
    const QString &fileName() const { return name; }
    const QString &folder() const { return folderPath; }

    // Deletes the file (a missing one is not an error) and the folder.
    void remove();

private:
    QTemporaryDir dir;
    QString folderPath;
    QString name;
};

// Removes, from `tempFolder`, the scratch folders of processes that no longer run: only
// folders named as ScratchFile names them and owned by this user; links are never followed.
void removeAbandonedScratchFolders(const QString &tempFolder);
