#pragma once

namespace fx {

// Set by the effects dialog on OK and on Add; the main window reads it once the dialog
// has closed, takes the returned picture when it is set, and clears it.
extern bool FxChanged;

} // namespace fx
