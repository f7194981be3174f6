#pragma once

#include <QString>
#include <QStringList>

namespace dialogs {

// Turns a filter written as "Description|patterns|Description|patterns" (patterns separated
// by ";") into the name filters a QFileDialog shows, one per pair and in the same order. A
// description that already ends in its patterns in brackets keeps its text, with the
// patterns space-separated as QFileDialog reads them.
QStringList nameFiltersFrom(const QString &filter);

} // namespace dialogs
