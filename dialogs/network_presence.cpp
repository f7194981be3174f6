/*
 * Walks the system's interface list until one entry qualifies; a list that cannot be read counts
 * as no network.
 */
#include "dialogs/network_presence.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace dialogs {

bool networkPresent()
{
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool present = false;
    for (const ifaddrs *entry = interfaces; entry && !present; entry = entry->ifa_next)
        present = (entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK);
    // The list belongs to the caller of getifaddrs.
    freeifaddrs(interfaces);
    return present;
}

} // namespace dialogs
