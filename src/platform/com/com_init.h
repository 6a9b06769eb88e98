// Joining a thread to COM: CoInitialize(Ex) and CoUninitialize, counted per thread.
//
// The thread's own COM state lives here (its apartment kind, how often it joined, and the
// single-threaded apartment it is in); apartments and marshalling build on it. The last
// CoUninitialize closes the apartment: calls still waiting for it fail with
// RPC_E_DISCONNECTED, objects it handed to other apartments are released on this thread,
// and their proxies answer RPC_E_DISCONNECTED from then on. Threads in the multithreaded
// model have no apartment here and cannot hand interfaces on.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

enum APTTYPE : int {
    APTTYPE_CURRENT = -1,
    APTTYPE_STA = 0,
    APTTYPE_MTA = 1,
    APTTYPE_NA = 2,
    APTTYPE_MAINSTA = 3,
};
enum APTTYPEQUALIFIER : int {
    APTTYPEQUALIFIER_NONE = 0,
};

// S_OK the first time on a thread, S_FALSE when it has joined already (each call must be
// matched by CoUninitialize), RPC_E_CHANGED_MODE when it joined in the other model.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// A single-threaded apartment.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// CO_E_NOTINITIALIZED on a thread that has not joined.
HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier);
