// The bus information of the device: station address and bus configuration, as the FDT
// parameter document carries them.
#include "dtm/communication_part.h"
#include "interfaces/IParameterAccess.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/msxml/msxml.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr ULONG kStationAddressId = 3;
constexpr ULONG kBusConfigurationId = 101;

// The station address as one byte; a value that does not convert is written as 0.
HRESULT StationAddress(const VARIANT& value, BYTE* address)
{
    *address = 0;
    ScopedVariant converted;
    const HRESULT hr = VariantChangeType(converted.Receive(), &value, 0, VT_UI1);
    if (FAILED(hr) || converted.type() != VT_UI1)
        return MemoryFailureOr(hr, S_OK);
    *address = converted.Get().bVal;
    return S_OK;
}

// The bus configuration's bytes as upper-case hexadecimal pairs; empty for anything but a
// one-dimensional byte array with bytes in it. Only a failure for memory is answered.
HRESULT ConfigurationText(const VARIANT& value, ScopedBstr* text)
{
    HRESULT hr = S_OK;
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr || SafeArrayGetDim(value.parray) != 1 ||
        FAILED(hr = ByteArrayToHexString(&value, text->Receive()))) {
        if (IsMemoryFailure(hr))
            return hr;
        if (text->Allocate(u"") == nullptr)
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace

HRESULT CommunicationPart::GetBusInformation(BSTR* element, VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        if (ok == nullptr)
            return E_POINTER;
        *ok = VARIANT_FALSE;
        if (element == nullptr)
            return E_POINTER;
        *element = nullptr;
        auto access = Query<IParameterAccess>();
        if (!access)
            return E_FAIL;
        ScopedVariant address;
        HRESULT hr = access->GetParameterValue(ScopedVariant(kStationAddressId), address.Receive());
        if (FAILED(hr))
            return hr;
        ScopedVariant configuration;
        hr = access->GetParameterValue(ScopedVariant(kBusConfigurationId), configuration.Receive());
        if (FAILED(hr))
            return hr;
        ScopedBstr configurationText;
        BYTE station = 0;
        if (FAILED(hr = ConfigurationText(configuration, &configurationText)) || FAILED(hr = StationAddress(address, &station)))
            return hr;
        hr = FormatBstr(element,
                        u"<BusInformation> <MasterSlaveBus fdt:readAccess=\"1\" fdt:writeAccess=\"1\" busAddress=\"%u\" "
                        u"busMasterConfigurationPart=\"%s\" /> </BusInformation>",
                        static_cast<unsigned>(station), configurationText.Get());
        if (FAILED(hr))
            return hr;
        *ok = VARIANT_TRUE;
        return S_OK;
    }, element, ok);
}

HRESULT CommunicationPart::SetBusInformation(IUnknown* document, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        ComPtr<IXMLDOMDocument2> dom;
        if (document == nullptr || FAILED(document->QueryInterface(IID_PPV_ARGS(dom.GetAddressOf()))) || !dom)
            return E_POINTER;
        auto access = Query<IParameterAccess>();
        if (!access)
            return E_FAIL;
        ScopedBstr path(u"FDT/DtmDevice/BusInformation/MasterSlaveBus/@busAddress");
        ComPtr<IXMLDOMNode> node;
        const HRESULT selected = dom->selectSingleNode(path.Get(), node.GetAddressOf());
        if (IsMemoryFailure(selected))
            return selected;
        if (FAILED(selected) || node == nullptr)
            return E_FAIL;
        ScopedVariant address;
        // An empty address is none: refused as one that does not convert, never station 0.
        HRESULT hr = GetXmlNodeDocumentValue(dom.Get(), path.Get(), address.Receive(), VT_UI1);
        if (FAILED(hr))
            return hr;
        hr = access->SetParameterValue(ScopedVariant(kStationAddressId), address);
        if (FAILED(hr))
            return hr;
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

}  // namespace k7140
