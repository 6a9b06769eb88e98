// The documents of the life cycle, read with the DTM's XML handler: the device type of
// InitNew, the user information of Config, the operation phase of GetFunctions and the
// function call of InvokeFunctionRequest.
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "xml/memory_failure.h"
#include "xml/operation_phase.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// Loads text validated against the DTM's schema cache; any failure is a document that
// did not load, but memory that ran out, which is no verdict on the text.
HRESULT Load(DtmMembers& m, BSTR text, ComPtr<IXMLDOMDocument2>* document)
{
    if (m.xmlHandler == nullptr || text == nullptr)
        return E_FAIL;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m.xmlHandler->LoadXMLDocument(text, document->ReleaseAndGetAddressOf(), &loaded);
    return SUCCEEDED(hr) && loaded == VARIANT_TRUE ? S_OK : MemoryFailureOr(hr, E_FAIL);
}

// The text of xpath's node in document, as GetXmlNodeText reads it; a failure but memory
// that ran out is E_FAIL.
HRESULT ReadText(IXMLDOMDocument2* document, const OLECHAR* xpath, ScopedBstr* text)
{
    const ScopedBstr query(xpath);
    if (query.Get() == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT hr = GetXmlNodeText(text->Receive(), document, query.Get());
    if (FAILED(hr) || text->Get() == nullptr)
        return MemoryFailureOr(hr, E_FAIL);
    return S_OK;
}

}  // namespace

HRESULT DtmStatePart::InitializeSchemaCache()
{
    DtmMembers& m = Members();
    if (m.xmlHandler == nullptr)
        m.xmlHandler = std::make_unique<FdtXmlHandlerImpl>(
            [&m](std::string_view text) { ReportText(m, AnsiToWide(text)); });
    ScopedBstr folder(m.schemaFolder.value_or(std::u16string()));
    return m.xmlHandler->InitializeSchemaCache(folder.Get(), kDtmSchemaList);
}

HRESULT DtmStatePart::SelectDeviceTypeHeader(BSTR deviceType, std::u16string* header)
{
    ComPtr<IXMLDOMDocument2> document;
    HRESULT hr = Load(Members(), deviceType, &document);
    if (FAILED(hr))
        return hr;
    const ScopedBstr query(u"FDT/fdt:DtmDeviceType");
    if (query.Get() == nullptr)
        return E_OUTOFMEMORY;
    ComPtr<IXMLDOMNode> node;
    if (FAILED(hr = document->selectSingleNode(query.Get(), node.GetAddressOf())) || node == nullptr)
        return MemoryFailureOr(hr, E_FAIL);
    ScopedBstr xml;
    if (FAILED(hr = node->get_xml(xml.Receive())))
        return MemoryFailureOr(hr, E_FAIL);
    *header = std::u16string(xml.View());
    return S_OK;
}

HRESULT DtmStatePart::SelectUserLevel(BSTR userInformation, std::u16string* level)
{
    ComPtr<IXMLDOMDocument2> document;
    HRESULT hr = Load(Members(), userInformation, &document);
    ScopedBstr text;
    if (FAILED(hr) || FAILED(hr = ReadText(document.Get(), u"*/FDTUserInformation/@userLevel", &text)))
        return hr;
    *level = std::u16string(text.View());
    return S_OK;
}

HRESULT DtmStatePart::ReadOperationPhase(BSTR operationState)
{
    ComPtr<IXMLDOMDocument2> document;
    HRESULT hr = Load(Members(), operationState, &document);
    if (FAILED(hr))
        return hr;
    const ScopedBstr query(u"FDT/@operationPhase");
    if (query.Get() == nullptr)
        return E_OUTOFMEMORY;
    ScopedVariant phase;
    // A phase that cannot be read keeps the previous one, unless memory ran out.
    if (FAILED(hr = GetXmlNodeValue(document.Get(), query.Get(), phase.Receive(), VT_BSTR)))
        return MemoryFailureOr(hr, S_OK);
    ParseOperationPhase(phase);
    return S_OK;
}

HRESULT DtmStatePart::ParseOperationPhase(const VARIANT& phase)
{
    if (phase.vt != VT_BSTR)
        return E_INVALIDARG;
    LONG value = 0;
    if (SUCCEEDED(k7140::ParseOperationPhase(phase.bstrVal, &value)))
        Members().operationPhase = value;
    return S_OK;
}

HRESULT DtmStatePart::SelectFunctionId(BSTR functionCall, LONG* functionId)
{
    ComPtr<IXMLDOMDocument2> document;
    HRESULT hr = Load(Members(), functionCall, &document);
    if (FAILED(hr))
        return hr;
    const ScopedBstr query(u"*/FDTFunctionCall/@func:functionId");
    if (query.Get() == nullptr)
        return E_OUTOFMEMORY;
    ScopedVariant value;
    hr = GetXmlNodeValue(document.Get(), query.Get(), value.Receive(), VT_I4);
    if (FAILED(hr) || value.type() != VT_I4)
        return MemoryFailureOr(hr, E_FAIL);
    *functionId = value.Get().lVal;
    return S_OK;
}

}  // namespace k7140
