#pragma once

#include <QByteArray>
#include <QString>

// The whole file, written or read; throws std::runtime_error, which fails the test, when it
// cannot.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
