#pragma once

#include <QString>

namespace pictoreel {

// The text an error box shows for a failure message: a full stop is added when the last
// character sorts after "." (letters and digits get one; ".", "!", ")" and a space do not).
// The window, the effects dialog and the command line all word their failures this way.
QString errorBoxText(const QString &message);

} // namespace pictoreel
