#pragma once

#include <QImage>

namespace dialogs {

// The About window's pictures, drawn by the program itself: a film strip running across a
// sunset of stills (300 x 200), and the small film-frame icon (33 x 33).
QImage aboutPicture();
QImage aboutIcon();

} // namespace dialogs
