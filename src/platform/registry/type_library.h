// The registration record of a type library: the library and its interfaces as the
// registry lists them, without the library's type descriptions themselves.
#pragma once

#include <span>

#include "platform/com/guid.h"

struct TypeLibInterface {
    IID iid;
    const OLECHAR* name;
};

struct TypeLibRecord {
    GUID libid;
    const OLECHAR* name;        // the library's name, e.g. "QX_6620Lib"
    const OLECHAR* helpString;  // the version key's default value
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    std::span<const TypeLibInterface> interfaces;  // dual interfaces, marshalled by the automation marshaller
};

// The proxy/stub class of dual interfaces.
inline constexpr CLSID CLSID_PSOAInterface = MakeGuid("{00020424-0000-0000-C000-000000000046}");

// Writes TypeLib\{libid}\<major.minor> (default = help string) with its <lcid>\win32 = path,
// FLAGS and HELPDIR, and Interface\{iid} for each interface with its ProxyStubClsid32 and TypeLib.
HRESULT RegisterTypeLibRecord(const TypeLibRecord& library, LPCOLESTR path, LPCOLESTR helpDirectory);
// Removes what RegisterTypeLibRecord wrote; the library's key goes when no version is left.
// TYPE_E_REGISTRYACCESS when the registry file does not take the removal.
HRESULT UnRegisterTypeLibRecord(const TypeLibRecord& library);
