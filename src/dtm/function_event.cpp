#include "dtm/function_event.h"

#include "interfaces/IAuditTrail.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_ptr.h"

namespace k7140 {
namespace {

ScopedBstr WideOrNull(const char* text)
{
    return text == nullptr ? ScopedBstr() : ScopedBstr(AnsiToWide(text));
}

}  // namespace

HRESULT ReportFunctionEvent(IUnknown* dtm, const char* display, const char* descriptor)
{
    ComPtr<IAuditTrail> audit;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(audit.GetAddressOf()))) || audit == nullptr)
        return S_OK;
    const ScopedBstr descriptorText = WideOrNull(descriptor);
    const ScopedBstr displayText = WideOrNull(display);
    audit->SendFunctionEvent(descriptorText.Get(), displayText.Get());
    return S_OK;
}

}  // namespace k7140
