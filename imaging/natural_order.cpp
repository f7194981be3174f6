/*
 * Orders names by walking both at once, comparing digit runs by value and other characters one at
 * a time. The first real difference decides; only names that match to the end reach the
 * tie-breaks.
 */
#include "imaging/natural_order.h"

#include <algorithm>

namespace imaging {
namespace {

// ASCII digits only; digits of other scripts compare as text.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

// -1, 0 or 1 for the digit runs as numbers; leading zeros are ignored.
int compareNumbers(QStringView a, QStringView b)
{
    auto significant = [](QStringView digits) {
        while (digits.size() > 1 && digits.front() == u'0')
            digits = digits.mid(1);
        return digits;
    };
    const QStringView x = significant(a), y = significant(b);
    // Without leading zeros the longer run is the larger number, so nothing is converted and long
    // runs can't overflow. 007 becomes 7, and 000 keeps one 0.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

bool naturalLess(const QString &a, const QString &b)
{
    int leadingZeros = 0; // the first difference in how a number was written
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitRunEnd(a, i), endB = digitRunEnd(b, j);
            const QStringView x = QStringView(a).mid(i, endA - i);
            const QStringView y = QStringView(b).mid(j, endB - j);
            if (const int order = compareNumbers(x, y); order != 0)
                return order < 0;
            // Only the first such difference counts: a1b01 sorts before a01b1.
            if (leadingZeros == 0 && x.size() != y.size())
                leadingZeros = x.size() < y.size() ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const int order = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size(); // a ran out first: it is the shorter name
    if (leadingZeros != 0)
        return leadingZeros < 0;
    return a < b;
}

QStringList naturallySorted(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), naturalLess);
    return names;
}

} // namespace imaging
