// The proxies through which the interfaces that cross between the frame's thread, the
// worker and the progress threads are called from another apartment.
#pragma once

namespace k7140 {

// Registers the proxies for this process (again after another copy of the DTM's code
// registered and went away); cheap enough to call before every hand-over.
void EnsureInterfaceProxies();

}  // namespace k7140
