/*
 * Tests for and appends a file extension, looking only at the last part of the path: "dir/.avi"
 * has no name before its extension and becomes "dir/.avi.avi".
 */
#include "compose/output_name.h"

#include <QFileInfo>

namespace compose {

bool hasExtension(const QString &name, const QString &extension)
{
    const QString fileName = QFileInfo(name).fileName();
    return fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive);
}

QString withExtension(const QString &name, const QString &extension)
{
    return hasExtension(name, extension) ? name : name + extension;
}

} // namespace compose
