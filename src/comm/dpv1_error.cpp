#include "comm/dpv1_error.h"

#include <string>

#include "comm/value_bytes.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

struct Dpv1ErrorRow {
    BYTE code;
    const char16_t* name;
};

// Error_Code_1 of a DP-V1 error response, named by the whole byte.
constexpr Dpv1ErrorRow kDpv1ErrorNames[] = {
    {0xA0, u"Read error"},
    {0xA1, u"Write error"},
    {0xA2, u"Module failure"},
    {0xA7, u"Reserved"},
    {0xA8, u"Version conflict"},
    {0xA9, u"Feature not supported"},
    {0xAF, u"User specific"},
    {0xB0, u"Invalid index"},
    {0xB1, u"Write length error"},
    {0xB2, u"Invalid slot"},
    {0xB3, u"Type conflict"},
    {0xB4, u"Invalid area"},
    {0xB5, u"State conflict"},
    {0xB6, u"Access denied"},
    {0xB7, u"Invalid range"},
    {0xB8, u"Invalid parameter"},
    {0xB9, u"Invalid type"},
    {0xBF, u"User specific"},
    {0xC0, u"Read constrain conflict"},
    {0xC1, u"Write constrain conflict"},
    {0xC2, u"Resource busy"},
    {0xC3, u"Resource unavailable"},
    {0xC7, u"Reserved"},
    {0xCF, u"User specific"},
    {0xFF, u"Abort"},
};

constexpr std::size_t kNamedBytes = 3;  // Error_Decode, Error_Code_1, Error_Code_2

}  // namespace

std::u16string_view Dpv1ErrorName(BYTE errorCode1)
{
    for (const Dpv1ErrorRow& row : kDpv1ErrorNames)
        if (row.code == errorCode1)
            return row.name;
    return {};
}

HRESULT CheckDpv1ErrorCode(const VARIANT& errorCode, BSTR* text, bool* isError)
{
    if (isError == nullptr)
        return E_INVALIDARG;
    *isError = false;
    if (errorCode.vt != (VT_ARRAY | VT_UI1) || text == nullptr)
        return E_INVALIDARG;
    SAFEARRAY* array = errorCode.parray;
    ULONG elements = 0;
    if (array != nullptr && array->cDims > 0) {
        elements = 1;
        for (USHORT i = 0; i < array->cDims; ++i)
            elements *= array->rgsabound[i].cElements;
    }
    if (elements == 0)
        return S_OK;
    if (array->cDims != 1)
        return E_INVALIDARG;
    SafeArrayAccess<BYTE> bytes(array);
    if (!bytes.Ok())
        return bytes.Result();
    bool allZero = true;
    for (BYTE b : bytes.Data())
        allZero = allZero && b == 0;
    if (allZero)
        return S_OK;
    std::u16string hex;
    AppendHexBytes(&hex, bytes.Data().data(), bytes.Data().size());
    const std::u16string name(bytes.Data().size() >= kNamedBytes ? Dpv1ErrorName(bytes.Data()[1]) : u"");
    BSTR formatted = nullptr;
    const HRESULT hr = FormatBstr(&formatted, u"ErrorCode %s received! %s", hex.c_str(), name.c_str());
    if (FAILED(hr))
        return hr;
    SysFreeString(*text);
    *text = formatted;
    *isError = true;
    return S_OK;
}

bool GetCommunicationErrorText(IXMLDOMNode* document, BSTR* text)
{
    if (document == nullptr || text == nullptr)
        return false;
    ScopedBstr path(kCommunicationErrorPath);
    if (HasXmlNode(document, path.Get()) != 1)
        return false;
    ComPtr<IXMLDOMNode> element;
    if (FAILED(document->selectSingleNode(path.Get(), element.GetAddressOf())) || element == nullptr)
        return true;
    std::u16string result = u"ERROR:";
    ScopedBstr errorCodePath(u"@errorCode");
    ScopedVariant errorCode;
    if (SUCCEEDED(GetXmlNodeValue(element.Get(), errorCodePath.Get(), errorCode.Receive(), VT_ARRAY | VT_UI1))) {
        ScopedBstr hex;
        if (SUCCEEDED(ByteArrayToHexString(errorCode.ptr(), hex.Receive()))) {
            result += u" errorCode = ";
            result += hex.View();
        }
    }
    ScopedBstr descriptorPath(u"@descriptor");
    ScopedBstr descriptor;
    if (SUCCEEDED(GetXmlNodeText(descriptor.Receive(), element.Get(), descriptorPath.Get()))) {
        result += u" descr = ";
        result += descriptor.View();
    }
    SysFreeString(*text);
    *text = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
    return true;
}

}  // namespace k7140
