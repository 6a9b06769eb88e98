// The life cycle's steps that concern the function list and the open user interfaces, which
// the function and user-interface part keeps behind its interfaces.
#include "dtm/dtm_state_part.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/format_bstr.h"

namespace k7140 {
namespace {

constexpr char16_t kFunctionListTemplate[] =
    u"<?xml version=\"1.0\"?> <FDT xmlns          =\"x-schema:DTMFunctionsSchema.xml\" \t xmlns:fdt      "
    u"=\"x-schema:FDTDataTypesSchema.xml\" \t xmlns:appId =\"x-schema:FDTApplicationIdSchema.xml\"> \t<Functions "
    u"\t\tlabel    =\"Functions\" \t\tfdt:name =\"\" \t\thelp     =\"\" \t> \t\t%s \t</Functions> </FDT>";

}  // namespace

HRESULT DtmStatePart::BuildFunctions(BSTR* functions)
{
    auto services = Query<IUserInterfaceServices>();
    if (services == nullptr)
        return E_NOINTERFACE;
    ScopedBstr entries;
    const HRESULT hr = services->GetFunctionEntries(entries.Receive());
    if (FAILED(hr))
        return hr;
    // No entry at all still gives a list: a single blank stands in its place.
    const std::u16string elements = entries.Length() > 0 ? std::u16string(entries.View()) : u" ";
    return FormatBstr(functions, kFunctionListTemplate, elements.c_str());
}

HRESULT DtmStatePart::RunFunction(LONG, HRESULT*)
{
    return E_FAIL;
}

bool DtmStatePart::HasOpenUserInterfaces()
{
    auto registry = Query<IUserInterfaceRegistry>();
    if (registry == nullptr)
        return false;
    ScopedBstr invokeId, functionCall;
    LONG functionId = 0, flags = 0;
    ComPtr<IUnknown> userInterface;
    return SUCCEEDED(registry->GetRegisteredUserInterface(0, invokeId.Receive(), functionCall.Receive(), &functionId,
                                                          userInterface.GetAddressOf(), &flags));
}

HRESULT DtmStatePart::CloseAllUserInterfaces(VARIANT_BOOL* closed)
{
    auto registry = Query<IUserInterfaceRegistry>();
    if (registry == nullptr) {
        *closed = VARIANT_TRUE;
        return S_OK;
    }
    return registry->CloseAllUserInterfaces(closed);
}

}  // namespace k7140
