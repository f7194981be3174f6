#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder per test, removed with the object.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    std::string fileStd(const QString &name) const { return file(name).toStdString(); }

private:
    QTemporaryDir dir;
};
