// COM apartments: every thread that uses COM objects enters a single-threaded apartment,
// whose objects are called only on that thread.
#pragma once

#include "platform/com/com_init.h"
#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

// CoInitialize(Ex) (com_init.h) enters the calling thread into its apartment. The
// CoUninitialize that balances the first join closes it: calls still waiting for it fail
// with RPC_E_DISCONNECTED and objects it handed to other apartments are released on this
// thread; their proxies answer RPC_E_DISCONNECTED from then on.
