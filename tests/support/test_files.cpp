/*
 * Writes and reads whole files for tests, and throws an error naming the path when a file cannot
 * be opened or fully written.
 */
#include "tests/support/test_files.h"

#include <QFile>
#include <stdexcept>

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing empties an existing file first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test file " + path.toStdString());
    return file.readAll();
}
