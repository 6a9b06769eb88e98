// IDtmActiveXInformation: which user interface (ActiveX control) the frame opens for a
// function call, by ProgID or by class id.
#include <string>

#include "dtm/user_interface_part.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

// The ActiveX queries answer only in states 6 through 12 inclusive; in any other state both return
// S_FALSE with a null result.
bool UserInterfacesMayOpen(LONG state) { return state >= 6 && state <= 12; }

}  // namespace

HRESULT UserInterfacePart::GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    return ComBoundary([&]() -> HRESULT {
        if (progId == nullptr)
            return E_POINTER;
        *progId = nullptr;
        if (!UserInterfacesMayOpen(dtmState_) || Members().xmlHandler == nullptr ||
            Members().xmlHandler->SchemaCache() == nullptr)
            return S_FALSE;
        LONG functionId = 0;
        const HRESULT read = ReadFunctionId(functionCall, u"FDT/FDTFunctionCall/@func:functionId", VT_I4, &functionId);
        // A memory failure passes through; any other failure to read the function id is reported
        // as "no control" (S_FALSE).
        if (IsMemoryFailure(read))
            return read;
        if (FAILED(read))
            return S_FALSE;
        FunctionEntry* entry = nullptr;
        // A function entry whose ProgID is null or empty has no user interface.
        if (FAILED(FindFunctionEntry(functionTable_, functionId, &entry)) || entry->progId == nullptr ||
            entry->progId[0] == '\0')
            return S_FALSE;
        // The ProgID is kept as ANSI text and is widened before the BSTR is allocated.
        const std::u16string text = AnsiToWide(entry->progId);
        *progId = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *progId != nullptr ? S_OK : E_OUTOFMEMORY;
    }, progId);
}

HRESULT UserInterfacePart::GetActiveXGuid(BSTR functionCall, BSTR* classIdText)
{
    return ComBoundary([&]() -> HRESULT {
        if (classIdText == nullptr)
            return E_POINTER;
        *classIdText = nullptr;
        if (!UserInterfacesMayOpen(dtmState_))
            return S_FALSE;
        ScopedBstr progId;
        // The class id is found through the ProgID, so the same state and function-table rules
        // apply; only S_OK goes on.
        HRESULT hr = GetActiveXProgId(functionCall, progId.Receive());
        if (IsMemoryFailure(hr))
            return hr;
        if (hr != S_OK)
            return S_FALSE;
        CLSID clsid{};
        hr = CLSIDFromProgID(progId.Get(), &clsid);
        if (IsMemoryFailure(hr))
            return hr;
        if (FAILED(hr))
            return S_FALSE;
        OLECHAR braced[39] = {};
        // A braced class id such as {8-4-4-4-12 digits} is 38 characters plus the terminator,
        // giving 39. Copying 36 characters from braced + 1 drops both braces.
        if (StringFromGUID2(clsid, braced, 39) != 39)
            return S_FALSE;
        // Without the braces; StringFromGUID2 writes upper case.
        *classIdText = SysAllocStringLen(braced + 1, 36);
        return *classIdText != nullptr ? S_OK : E_OUTOFMEMORY;
    }, classIdText);
}

}  // namespace k7140
