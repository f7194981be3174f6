#pragma once

#include <QString>
#include <QStringList>

namespace imaging {

// Whether name a sorts before name b in natural order: runs of digits compare as numbers
// (img2 before img10), other text case-insensitively; names equal that way fall back to
// fewer leading zeros first, then to a plain comparison, so the order is total.
bool naturalLess(const QString &a, const QString &b);

// The names in natural order; equal names keep their order.
QStringList naturallySorted(QStringList names);

} // namespace imaging
