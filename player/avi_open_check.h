#pragma once

#include <QString>

// Why the player would not open a file, in words for the user ("it is not a RIFF AVI file",
// "it has no video stream", ...), or an empty string when it would. The player itself stays
// silent on such files; a window that lets the user choose the file asks this to say why.
QString aviOpenFailure(const QString &fileName);
