#pragma once

#include <QString>

namespace compose {

// True when the file name ends with the extension (".avi"), in any case, after at least one
// other character.
bool hasExtension(const QString &name, const QString &extension);

// The name with the extension added, unless it already ends with it in any case: "out" and
// "out.avi" give "out.avi", "OUT.AVI" stays.
QString withExtension(const QString &name, const QString &extension);

} // namespace compose
