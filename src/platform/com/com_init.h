// Joining a thread to COM: CoInitialize(Ex) and CoUninitialize, counted per thread.
// Every thread that joins becomes a single-threaded apartment (apartment.h).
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
// matched by CoUninitialize). Only single-threaded apartments exist: a request for the
// multithreaded one answers RPC_E_CHANGED_MODE on a joined thread and E_NOTIMPL otherwise.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// A single-threaded apartment.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// CO_E_NOTINITIALIZED on a thread that has not joined.
HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier);
// While the calling thread serves a call from another apartment (the innermost one): that
// caller's thread id and S_OK. Otherwise 0 and E_OUTOFMEMORY, the answer for an id not set.
HRESULT CoGetCallerTID(DWORD* threadId);
// Not a function of Windows, whose CoGetCallerTID names only the innermost caller: whether the
// calling thread serves a call of threadId anywhere in the stack of calls from other apartments
// it serves now. threadId then waits for the calling thread, also when the innermost call is
// another thread's (a call it made while it served threadId's).
bool IsServingCallOf(DWORD threadId);
