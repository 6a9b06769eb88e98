// COM apartments: every thread that uses COM objects enters a single-threaded apartment,
// whose objects are called only on that thread.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;

// Enters the calling thread into a single-threaded apartment: S_OK the first time, S_FALSE
// for each further call. Only single-threaded apartments exist here: a request for the
// multithreaded one answers RPC_E_CHANGED_MODE on a thread already in an apartment and
// E_NOTIMPL otherwise.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Balances one successful CoInitialize(Ex). The last one closes the apartment: calls still
// waiting for it fail with RPC_E_DISCONNECTED and objects it handed to other apartments are
// released on this thread; their proxies answer RPC_E_DISCONNECTED from then on.
void CoUninitialize();
