// What the DTM tells a page: its state, its messages and its host notifications, and the
// notification dispatcher that carries out the codes every page shares.
#include "pageframework/page_framework.h"

#include "platform/automation/code_page.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

// The parameter id of a notification array's element 0: its 32-bit value as the DTM sends
// it (VT_UI4, or VT_I4), any other type converted.
HRESULT ElementParameterId(const VARIANT& element, LONG* id)
{
    switch (element.vt) {
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        *id = element.lVal;
        return S_OK;
    default:
        break;
    }
    ScopedVariant number;
    HRESULT hr = VariantChangeType(number.Receive(), &element, 0, VT_I4);
    if (FAILED(hr))
        hr = VariantChangeType(number.Receive(), &element, 0, VT_UI4);
    if (FAILED(hr))
        return hr;
    *id = number.Get().lVal;
    return S_OK;
}

// The parameter id that a notification array (9986, 9995, 10242) names. E_UNEXPECTED for
// data that is not an array of VARIANTs; a failure to read an element is returned.
HRESULT NotifiedParameterId(const VARIANT& data, LONG* id)
{
    if (data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr)
        return E_UNEXPECTED;
    ScopedVariant elements[2];
    for (LONG i = 0; i < 2; ++i) {
        const HRESULT hr = SafeArrayGetElement(data.parray, &i, elements[i].Receive());
        if (FAILED(hr))
            return hr;
    }
    return ElementParameterId(elements[0].Get(), id);
}

}  // namespace

HRESULT PageFramework::SetDtmState(LONG state)
{
    return ComBoundary([&]() -> HRESULT {
        dtmState_ = state;
        return S_OK;
    });
}

HRESULT PageFramework::HostMessage(VARIANT code, BSTR text, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        const HRESULT hr = VariantToULong(code, &number);
        if (FAILED(hr))
            return hr;
        return OnHostMessage(number, text, data);
    });
}

HRESULT PageFramework::OnHostMessage(ULONG, BSTR text, VARIANT)
{
    return ComBoundary([&]() -> HRESULT {
        // The text is passed on as it is, never as a format.
        DiagnosticText(WideToAnsi(std::u16string_view(text == nullptr ? u"" : text, SysStringLen(text))));
        return S_OK;
    });
}

HRESULT PageFramework::HostNotify(VARIANT code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        const HRESULT hr = VariantToULong(code, &number);
        if (FAILED(hr))
            return hr;
        return OnHostNotification(number, data);
    });
}

HRESULT PageFramework::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT { return DispatchNotification(code, data); });
}

HRESULT PageFramework::DispatchNotification(ULONG code, VARIANT data)
{
    switch (code) {
    case kNotifyLanguage: {
        ScopedVariant language;
        const HRESULT hr = VariantChangeType(language.Receive(), &data, 0, VT_I4);
        if (FAILED(hr))
            return hr;
        language_ = language.Get().lVal;
        Translate(language_);
        return S_OK;
    }
    case kNotifyRefreshParameter: {
        LONG id = -1;
        const HRESULT hr = NotifiedParameterId(data, &id);
        if (FAILED(hr))
            return hr;
        if (FindParameterMapRow(map_.Rows(), id) < 0)
            return S_OK;
        const HRESULT refreshed = RefreshParameterById(id);
        return FAILED(refreshed) ? refreshed : S_OK;
    }
    case kNotifySchemaFolder:
        if (data.vt != VT_BSTR)
            return E_INVALIDARG;
        return InitializeSchemaCache(data.bstrVal);
    case kNotifyEditable:
        if (data.vt != VT_BOOL)
            return E_INVALIDARG;
        EnableEditing(data.boolVal != VARIANT_FALSE);
        return S_FALSE;
    case kNotifyStateFlags: {
        LONG id = -1;
        HRESULT hr = NotifiedParameterId(data, &id);
        if (FAILED(hr))
            return hr;
        if (FindParameterMapRow(map_.Rows(), id) < 0)
            return S_OK;
        LONG flags = 0;
        hr = GetParameterState(id, &flags);
        if (FAILED(hr))
            return hr;
        hr = SetRefreshedState(id, flags);
        return FAILED(hr) ? hr : S_OK;
    }
    default:
        return S_FALSE;
    }
}

HRESULT PageFramework::AttributesChanged(VARIANT data)
{
    LONG id = -1;
    const HRESULT hr = NotifiedParameterId(data, &id);
    if (FAILED(hr))
        return hr;
    // Every row that shows the parameter gets the new list, and keeps a choice it holds.
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == id)
            RefillKeepingChoice(row);
    return DispatchNotification(kNotifyRefreshParameter, data);
}

}  // namespace k7140
