#include "comm/transaction_document.h"

#include <string>

#include "comm/dpv1_error.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kReadResponsePath[] = u"FDT/ReadResponse";
constexpr char16_t kWriteResponsePath[] = u"FDT/WriteResponse";

HRESULT ReadNode(IXMLDOMNode* document, const std::u16string& path, VARTYPE type, VARIANT* value)
{
    ScopedBstr query(path);
    ScopedVariant read;
    const HRESULT hr = GetXmlNodeValue(document, query.Get(), read.Receive(), type);
    if (FAILED(hr))
        return hr;
    VariantClear(value);
    *value = read.Release();
    return S_OK;
}

}  // namespace

HRESULT DPV1_UnpackTransactionDoc(IXMLDOMNode* document, TransactionAnswer* kind, VARIANT* errorCode,
                                  VARIANT* reference, VARIANT* byteArray)
{
    if (document == nullptr || kind == nullptr || errorCode == nullptr || reference == nullptr || byteArray == nullptr)
        return E_POINTER;
    ScopedBstr errorPath(kCommunicationErrorPath);
    if (HasXmlNode(document, errorPath.Get()) == 1) {
        *kind = TransactionAnswer::CommunicationError;
        return S_OK;
    }
    ScopedBstr readPath(kReadResponsePath);
    ScopedBstr writePath(kWriteResponsePath);
    std::u16string element;
    if (HasXmlNode(document, readPath.Get()) == 1) {
        *kind = TransactionAnswer::ReadResponse;
        element = kReadResponsePath;
    } else if (HasXmlNode(document, writePath.Get()) == 1) {
        *kind = TransactionAnswer::WriteResponse;
        element = kWriteResponsePath;
    } else {
        return E_INVALIDARG;
    }
    HRESULT hr = ReadNode(document, element + u"/@errorCode", VT_ARRAY | VT_UI1, errorCode);
    if (FAILED(hr))
        return hr;
    hr = ReadNode(document, element + u"/@communicationReference", VT_BSTR, reference);
    if (FAILED(hr))
        return hr;
    if (*kind == TransactionAnswer::ReadResponse)
        return ReadNode(document, element + u"/fdt:CommunicationData/@byteArray", VT_ARRAY | VT_UI1, byteArray);
    return S_OK;
}

}  // namespace k7140
