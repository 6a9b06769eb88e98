// Creating objects by class id: ProgIDs, class objects registered in the process, the
// platform's own classes, and in-process servers found under CLSID\{...}\InprocServer32.
//
// An in-process server is loaded once (dlopen), asked for its class object through its
// DllGetClassObject, and kept loaded until CoFreeUnusedLibraries finds that its
// DllCanUnloadNow answers S_OK.
#pragma once

#include "platform/com/unknown.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// The class id under ProgID\CLSID; a version-independent ProgID without one follows CurVer.
// CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// The ProgID under CLSID\{...}\ProgID, allocated with CoTaskMemAlloc; REGDB_E_CLASSNOTREG without one.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// The calling thread must have joined COM (CO_E_NOTINITIALIZED otherwise). REGDB_E_CLASSNOTREG
// for a class that is not registered for the context, CO_E_DLLNOTFOUND for a server that does
// not load (or whose path is not absolute), CO_E_ERRORINDLL for one without DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

// Class objects registered by the process itself are found before anything else.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD unloadDelay, DWORD reserved);
