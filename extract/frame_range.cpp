/*
 * Parses typed frame numbers and checks the half-open range they form.
 */
#include "extract/frame_range.h"

#include "imaging/error.h"

int parseFrameNumber(const QString &text)
{
    bool ok = false;
    // QString::toInt ignores trailing blanks, so "5 " needs this separate test to be refused.
    const bool endsWithBlank = !text.isEmpty() && text.back().isSpace();
    const int value = text.toInt(&ok, 10);
    if (!ok || endsWithBlank)
        throw pictoreel::Error(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

bool isValidFrameRange(int first, int end, int frameCount)
{
    // With 10 frames, 0 to 10 passes, while 4 to 4 is empty and fails.
    return first >= 0 && first < end && end <= frameCount;
}
