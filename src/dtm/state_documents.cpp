// The documents of the life cycle, read with the DTM's XML handler: the device type of
// InitNew, the user information of Config, the operation phase of GetFunctions and the
// function call of InvokeFunctionRequest.
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "xml/operation_phase.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// Loads text validated against the DTM's schema cache; any failure is a document that
// did not load.
HRESULT Load(DtmMembers& m, BSTR text, ComPtr<IXMLDOMDocument2>* document)
{
    if (m.xmlHandler == nullptr || text == nullptr)
        return E_FAIL;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m.xmlHandler->LoadXMLDocument(text, document->ReleaseAndGetAddressOf(), &loaded);
    return SUCCEEDED(hr) && loaded == VARIANT_TRUE ? S_OK : E_FAIL;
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
    if (FAILED(Load(Members(), deviceType, &document)))
        return E_FAIL;
    ScopedBstr query(u"FDT/fdt:DtmDeviceType");
    ComPtr<IXMLDOMNode> node;
    if (FAILED(document->selectSingleNode(query.Get(), node.GetAddressOf())) || node == nullptr)
        return E_FAIL;
    ScopedBstr xml;
    if (FAILED(node->get_xml(xml.Receive())))
        return E_FAIL;
    *header = std::u16string(xml.View());
    return S_OK;
}

HRESULT DtmStatePart::SelectUserLevel(BSTR userInformation, std::u16string* level)
{
    ComPtr<IXMLDOMDocument2> document;
    if (FAILED(Load(Members(), userInformation, &document)))
        return E_FAIL;
    ScopedBstr query(u"*/FDTUserInformation/@userLevel");
    ScopedBstr text;
    if (FAILED(GetXmlNodeText(text.Receive(), document.Get(), query.Get())) || text.Get() == nullptr)
        return E_FAIL;
    *level = std::u16string(text.View());
    return S_OK;
}

HRESULT DtmStatePart::ReadOperationPhase(BSTR operationState)
{
    ComPtr<IXMLDOMDocument2> document;
    if (FAILED(Load(Members(), operationState, &document)))
        return E_FAIL;
    ScopedBstr query(u"FDT/@operationPhase");
    ScopedVariant phase;
    if (SUCCEEDED(GetXmlNodeValue(document.Get(), query.Get(), phase.Receive(), VT_BSTR)))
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
    if (FAILED(Load(Members(), functionCall, &document)))
        return E_FAIL;
    ScopedBstr query(u"*/FDTFunctionCall/@func:functionId");
    ScopedVariant value;
    const HRESULT hr = GetXmlNodeValue(document.Get(), query.Get(), value.Receive(), VT_I4);
    if (FAILED(hr) || value.type() != VT_I4)
        return E_FAIL;
    *functionId = value.Get().lVal;
    return S_OK;
}

}  // namespace k7140
