/*
 * Splits one PICTURE argument into a path and an optional count or display time.
 * parsePictureArgument first looks for a file with the whole name, then for a :COUNT ending, then
 * for an @SECONDS ending, and otherwise takes the whole text as a path. The order lets existing
 * files with such endings in their names be used as they are.
 */
#include "cli/picture_arguments.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

namespace {

// The pattern in parseSeconds admits seven whole digits, just enough for this limit; a limit of
// more digits needs a wider pattern.
constexpr std::int64_t maxSeconds = 1'000'000;

[[noreturn]] void refuse(const std::string &argument, const std::string &reason)
{
    throw CLI::ValidationError("PICTURE", argument + ": " + reason);
}

// SECONDS: digits with up to six decimals, counted exactly in microseconds.
std::int64_t parseSeconds(const std::string &argument, const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,7})(?:\\.([0-9]{1,6}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        refuse(argument,
               "the seconds after @ must be a number such as 2 or 2.5 (at most six "
               "decimals), not \""
                   + text.toStdString() + "\"");
    const std::int64_t whole = match.captured(1).toLongLong();
    // Padding on the right turns the decimals into microseconds: "2.5" gives "500000" and so
    // 2500000 in all, with no floating point rounding. Without decimals this is "000000".
    const QString fraction = match.captured(2).leftJustified(6, u'0');
    // Exactly 1000000 is allowed, 1000000.000001 is not.
    if (whole > maxSeconds || (whole == maxSeconds && fraction.toLongLong() > 0))
        refuse(argument, "the seconds after @ must be at most " + std::to_string(maxSeconds));
    return whole * 1'000'000 + fraction.toLongLong();
}

// Zero and negative counts pass; makeFrameList gives no frames for them. 2147483648 is refused,
// being one above the 32-bit range.
std::int32_t parseCount(const std::string &argument, const QString &text)
{
    bool inRange = false;
    const qlonglong count = text.toLongLong(&inRange);
    if (!inRange || count < std::numeric_limits<std::int32_t>::min()
        || count > std::numeric_limits<std::int32_t>::max())
        refuse(argument, "the count is out of range");
    return std::int32_t(count);
}

} // namespace

PictureArgument parsePictureArgument(const std::string &argument)
{
    const QString text = QString::fromStdString(argument);
    if (QFileInfo::exists(text))
        return {text, {}, {}};
    // The greedy first group makes the last colon the marker: "a:3:5" is path "a:3" with count 5.
    static const QRegularExpression withCount(QStringLiteral("^(.*):([+-]?[0-9]+)$"));
    static const QRegularExpression withSeconds(QStringLiteral("^(.*)@([^@/]*)$"));
    // "a.jpg@2:3" and "a.jpg:3@2": the part before the last marker holds the other one.
    auto mixes = [](const QString &path, const QRegularExpression &other) {
        // An existing file named "a@2" may still take a count, as in "a@2:3"; the other marker
        // counts as mixing only when no such file exists.
        return !QFileInfo::exists(path) && other.match(path).hasMatch();
    };
    if (const QRegularExpressionMatch count = withCount.match(text); count.hasMatch()) {
        if (mixes(count.captured(1), withSeconds))
            refuse(argument, "give either :COUNT or @SECONDS, not both");
        return {count.captured(1), parseCount(argument, count.captured(2)), {}};
    }
    if (const QRegularExpressionMatch seconds = withSeconds.match(text); seconds.hasMatch()) {
        if (mixes(seconds.captured(1), withCount))
            refuse(argument, "give either :COUNT or @SECONDS, not both");
        return {seconds.captured(1), {}, parseSeconds(argument, seconds.captured(2))};
    }
    return {text, {}, {}};
}
