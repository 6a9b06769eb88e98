// The DTM's host commands and frame connection (IPageCommands), and the events of the
// embedded parameter controls (IParameterControlEvents).
#include "pageframework/page_framework.h"

#include "platform/automation/scoped_safearray.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

// A VT_ARRAY|VT_VARIANT pair of two VT_UI4 values.
HRESULT MakePair(ULONG first, ULONG second, VARIANT* out)
{
    ScopedSafeArray pair(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    if (!pair)
        return E_OUTOFMEMORY;
    ScopedVariant values[2] = {ScopedVariant(first), ScopedVariant(second)};
    for (LONG i = 0; i < 2; ++i) {
        const HRESULT hr = SafeArrayPutElement(pair.Get(), &i, values[i].AsInput());
        if (FAILED(hr))
            return hr;
    }
    VariantInit(out);
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = pair.Release();
    return S_OK;
}

// The row whose control id and parameter id both match; -1 when none does.
LONG EventRow(const ParameterMapCopy& map, LONG controlId, LONG parameterId)
{
    for (LONG index = 0; index < map.Count(); ++index) {
        if (map[index].controlId == controlId && map[index].parameterId == parameterId)
            return index;
    }
    return -1;
}

}  // namespace

HRESULT PageFramework::ExecuteCommand(VARIANT command, VARIANT* result)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        const HRESULT hr = VariantToULong(command, &number);
        if (FAILED(hr))
            return hr;
        switch (number) {
        case kCommandCyclicReads:
            return CyclicReadList(result);
        case kCommandParameterIds:
            return ParameterIdList(result);
        default:
            return S_FALSE;  // command 1 too: a page has no function-call text to give
        }
    }, result);
}

HRESULT PageFramework::CyclicReadList(VARIANT* result) const
{
    if (result == nullptr)
        return E_POINTER;
    ULONG count = 0;
    if (!pageHidden_) {
        for (const ParameterMapRow& row : map_.Rows())
            count += row.cyclicPeriod != 0 ? 1 : 0;
    }
    ScopedSafeArray list(SafeArrayCreateVector(VT_VARIANT, 0, count));
    if (!list)
        return E_OUTOFMEMORY;
    LONG at = 0;
    for (const ParameterMapRow& row : map_.Rows()) {
        if (at == static_cast<LONG>(count))
            break;
        if (row.cyclicPeriod == 0)
            continue;
        ScopedVariant pair;
        HRESULT hr = MakePair(static_cast<ULONG>(row.parameterId), row.cyclicPeriod, pair.Receive());
        if (SUCCEEDED(hr))
            hr = SafeArrayPutElement(list.Get(), &at, pair.AsInput());
        if (FAILED(hr))
            return hr;
        ++at;
    }
    VariantClear(result);
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = list.Release();
    return S_OK;
}

HRESULT PageFramework::ParameterIdList(VARIANT* result) const
{
    if (result == nullptr)
        return E_POINTER;
    ScopedSafeArray ids(SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(RowCount())));
    if (!ids)
        return E_FAIL;
    for (LONG index = 0; index < RowCount(); ++index) {
        ULONG id = static_cast<ULONG>(map_[index].parameterId);
        const HRESULT hr = SafeArrayPutElement(ids.Get(), &index, &id);
        if (FAILED(hr))
            return hr;
    }
    VariantClear(result);
    result->vt = VT_ARRAY | VT_UI4;
    result->parray = ids.Release();
    return S_OK;
}

HRESULT PageFramework::ReservedCommand(VARIANT, VARIANT)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT { return S_FALSE; });
}

HRESULT PageFramework::SetFrame(IUnknown* frame)
{
    return ComBoundary([&]() -> HRESULT {
        frame_.Reset();
        if (frame == nullptr || FAILED(frame->QueryInterface(IID_PPV_ARGS(frame_.GetAddressOf()))) || !frame_) {
            frame_.Reset();
            return S_FALSE;
        }
        ScopedBstr folder;
        HRESULT hr = frame_->GetXmlSchemaPath(folder.Receive());
        if (FAILED(hr))
            return hr;
        hr = InitializeSchemaCache(folder.Get());
        if (FAILED(hr))
            return hr;
        return S_FALSE;  // the answer of a connected page as well
    });
}

HRESULT PageFramework::InitializeSchemaCache(BSTR folder)
{
    return xml_.InitializeSchemaCache(folder, kUserInterfaceSchemaList);
}

HRESULT PageFramework::OnControlEvent(LONG controlId, LONG event, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (event == kControlEventSelected)
            return data.vt == VT_UI4 ? S_OK : E_UNEXPECTED;
        if (event != kControlEventEdited && event != kControlEventCommitted)
            return S_OK;
        LONG id = 0;
        ScopedVariant value;
        const HRESULT hr = TakeControlEdit(controlId, event, data, &id, value.Receive());
        if (FAILED(hr))
            return hr;
        if (event == kControlEventCommitted)
            ShowParameterValueById(id, value.Get());  // every other control of the id shows it too
        return S_OK;
    });
}

HRESULT PageFramework::TakeControlEdit(LONG controlId, LONG event, const VARIANT& data, LONG* id, VARIANT* value)
{
    if (event == kControlEventEdited) {
        if (data.vt != VT_UI4)
            return E_UNEXPECTED;
        *id = static_cast<LONG>(data.ulVal);
    } else {
        if (data.vt != (VT_ARRAY | VT_VARIANT))
            return E_UNEXPECTED;
        if (data.parray == nullptr)
            return E_POINTER;
        ScopedVariant element;
        LONG index = 0;
        HRESULT hr = SafeArrayGetElement(data.parray, &index, element.Receive());
        if (FAILED(hr))
            return hr;
        if (element.type() != VT_UI4)
            return E_UNEXPECTED;
        *id = static_cast<LONG>(element.Get().ulVal);
        index = 1;
        hr = SafeArrayGetElement(data.parray, &index, value);
        if (FAILED(hr))
            return hr;
    }
    const LONG row = EventRow(map_, controlId, *id);
    if (row < 0)
        return E_FAIL;
    ClearRefused(*id);  // the user enters again
    VARIANT_BOOL valid = VARIANT_FALSE;
    const bool validated = SUCCEEDED(ValidateParameterById(*id, &valid));
    // The grid was called meanwhile: the row is found again by its key.
    const LONG edited = EventRow(map_, controlId, *id);
    if (edited < 0)
        return S_OK;
    NoteUserEdit(edited);
    if (validated && (map_[edited].stateFlags & (kRowModified | kRowInvalid)))
        SetDirty(TRUE);  // a refused entry too: the next store stops on it rather than passing it by
    return S_OK;
}

}  // namespace k7140
