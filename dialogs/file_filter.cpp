/*
 * Cuts a filter string at its bars and joins each description to its patterns as one bracketed
 * name filter.
 */
#include "dialogs/file_filter.h"

namespace dialogs {

namespace {

QString describedFilter(QString description, const QString &patterns)
{
    const QString spaced = QString(patterns).replace(u';', u' ');
    const QString bracketed = u'(' + patterns + u')';
    // "Images (*.bmp;*.gif)" with patterns "*.bmp;*.gif" becomes "Images (*.bmp *.gif)", not a
    // second pair of brackets.
    if (description.endsWith(bracketed)) {
        description.chop(bracketed.size());
        return description + u'(' + spaced + u')';
    }
    return description + QStringLiteral(" (") + spaced + u')';
}

} // namespace

QStringList nameFiltersFrom(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // A last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(describedFilter(parts[i], parts[i + 1]));
    return filters;
}

} // namespace dialogs
