#pragma once

namespace dialogs {

// True when a network interface other than the loopback one is up.
bool networkPresent();

} // namespace dialogs
