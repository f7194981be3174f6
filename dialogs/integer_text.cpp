/*
 * Parses by hand, character by character, so spaces, separators and non-ASCII digits are refused.
 */
#include "dialogs/integer_text.h"

#include <limits>

namespace dialogs {

std::optional<std::int32_t> integerFromText(const QString &text)
{
    qsizetype position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-')) {
        negative = text[position] == u'-';
        ++position;
    }
    // Catches both an empty text and a lone sign.
    if (position == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the lowest value fits.
    std::int64_t value = 0;
    for (; position < text.size(); ++position) {
        const char16_t digit = text[position].unicode();
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 - (digit - u'0');
        // Checking after each digit keeps the 64-bit value far from overflow, however long the
        // text.
        if (value < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
    }
    if (!negative) {
        // "-2147483648" is accepted, but "2147483648" is one above the highest value.
        if (-value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        value = -value;
    }
    return static_cast<std::int32_t>(value);
}

QString invalidIntegerMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace dialogs
