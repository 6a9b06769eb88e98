#include "lib/dtm_online.h"

#include "interfaces/IBusInformation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"

namespace frame {
namespace {

HRESULT Answered(HRESULT hr, VARIANT_BOOL result)
{
    if (FAILED(hr))
        return hr;
    return hr == S_OK && result == VARIANT_TRUE ? S_OK : E_FAIL;
}

}  // namespace

std::u16string BusInformationDocument(BYTE stationAddress)
{
    const std::string address = std::to_string(stationAddress);
    return u"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           u"<DtmDevice><BusInformation><MasterSlaveBus busAddress=\"" +
           std::u16string(address.begin(), address.end()) + u"\"/></BusInformation></DtmDevice></FDT>";
}

HRESULT GiveStationAddress(IUnknown* dtm, BYTE stationAddress)
{
    if (dtm == nullptr)
        return E_POINTER;
    ComPtr<IBusInformation> bus;
    HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(bus.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ComPtr<IXMLDOMDocument2> document;
    hr = CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = document->loadXML(ScopedBstr(BusInformationDocument(stationAddress)).Get(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return FAILED(hr) ? hr : E_FAIL;
    VARIANT_BOOL done = VARIANT_FALSE;
    hr = bus->SetBusInformation(document.Get(), &done);
    return Answered(hr, done);
}

}  // namespace frame
