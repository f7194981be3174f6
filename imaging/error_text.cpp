/*
 * Ends a failure message with a full stop; empty text stays empty.
 */
#include "imaging/error_text.h"

namespace pictoreel {

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

} // namespace pictoreel
