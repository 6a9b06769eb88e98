// The module's COM classes: identity, registry script and registration form of each, in
// the order of the module's object map (the DTM, the worker, then the views and pages).
#pragma once

#include <span>
#include <string>

#include "platform/com/guid.h"

namespace k7140 {

// The five shapes of a class's registry script.
//   A  the DTM: both ProgID keys and the CLSID key force-removed, full CLSID key.
//   B  property pages: plain ProgID keys; a CLSID key with only Programmable and InprocServer32.
//   C  IconView, Parametrization: plain ProgID keys; a full CLSID key with the control entries.
//   D  TableView and the control-form pages: as C, with the version-independent key force-removed.
//   E  DtmThread: plain ProgID keys, a full CLSID key.
enum class RegistryForm { A, B, C, D, E };

struct ClassTableRow {
    const char16_t* className;
    CLSID clsid;
    const char16_t* interfaceName;  // the class's dual interface (its default interface)
    IID iid;
    UINT scriptId;          // the REGISTRY resource
    const char16_t* progId;  // version 1
    RegistryForm form;
    UINT bitmapId;  // the toolbox bitmap of forms C and D, else 0
};

std::span<const ClassTableRow> ClassTable();
// Null for a class id that is not in the table.
const ClassTableRow* FindClassRow(REFCLSID clsid);

// The class's description, the default value of its ProgID and CLSID keys.
std::u16string ClassDescription(const ClassTableRow& row);
// The ProgID without its trailing ".1".
std::u16string VersionIndependentProgId(const ClassTableRow& row);

// The type library of the module.
inline constexpr GUID LIBID_QX_6620Lib = MakeGuid("{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}");

}  // namespace k7140
