// The DTM's function table: the functions it offers the frame, with their texts, the user
// interface that opens for each and when each is listed; and the function-list elements the
// frame reads (FDT DTMFunctionsSchema).
#pragma once

#include <span>
#include <vector>

#include "platform/automation/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "xml/application_id.h"

namespace k7140 {

enum FunctionKind : LONG {
    kFunctionTableEnd = 0,
    kFunctionWithoutUserInterface = 1,
    kFunctionWithUserInterface = 2,
    kStandardFunction = 3,
    kFunctionDocument = 4,
    kFunctionGroupOpen = 5,
    kFunctionGroupClose = 6,
    kStandardFunctionGroupOpen = 7,
    kStandardFunctionGroupClose = 8,
    kFunctionSeparator = 9,
};

// Bits of FunctionEntry::statusFlags.
inline constexpr BYTE kFunctionEnabled = 0x01;
inline constexpr BYTE kFunctionHidden = 0x02;
inline constexpr BYTE kFunctionToggle = 0x04;
inline constexpr BYTE kFunctionChecked = 0x08;
// Closing the function's user interface leaves the open-function count and the lock alone.
inline constexpr BYTE kFunctionKeepsDataSetLock = 0x10;

// What IDtm::InvokeFunctionRequest runs for an entry, on the DTM object.
using FunctionHandler = HRESULT (*)(IUnknown* dtm);

struct FunctionEntry {
    LONG kind;
    LONG applicationId;  // kinds 3 and 7
    LONG functionId;
    const char* nameText;
    const char* labelText;  // also the function's name in the audit trail
    const char* helpText;
    const char* iconName;  // looked up, written into no document
    BYTE statusFlags;
    ULONG requiredUserRole;
    ULONG operationPhaseMask;
    LONG hidden;  // non-zero: never listed
    FunctionHandler handler;
    const CLSID* classId;
    const char* progId;  // the user interface the frame opens
    LONG printable;      // documentation is produced only for printable functions
    LONG resizable;
    const char* documentPath;  // kind 4: a text or a string-resource number
    const char* openWithProgram;
    const char* mimeType;
};

// A fresh copy of the compiled-in table, terminator included, for one DTM object: the
// enabled flags change while the object lives.
std::vector<FunctionEntry> CopyFunctionTable();

// Listed for this user role and operation phase (phase 0 lists every entry).
bool IsFunctionListed(const FunctionEntry& entry, ULONG userRole, ULONG phase);

// The first entry of functionId before the terminator; E_FAIL when there is none.
HRESULT FindFunctionEntry(std::span<FunctionEntry> table, LONG functionId, FunctionEntry** entry);

// The list element of one entry with its texts (escaped here; a null text is written
// empty). E_FAIL for an unknown kind or application id, E_POINTER for a null element.
HRESULT BuildFunctionElement(const FunctionEntry& entry, BSTR label, BSTR name, BSTR help, BSTR* element);

}  // namespace k7140
