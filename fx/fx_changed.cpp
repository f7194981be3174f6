#include "fx/fx_changed.h"

namespace fx {

bool FxChanged = false;

} // namespace fx
