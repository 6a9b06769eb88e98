// Embedded parameter controls: outside ActiveX controls in the owner's dialog that answer
// IParameterControl, reached through their host window's message, and their binding to the
// rows of the Parameter Map.
#include "pageframework/page_framework.h"

#include "pageframework/control_events_link.h"

#include "platform/automation/code_page.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// The control a dialog item hosts (no reference added: the host keeps it), or null.
IUnknown* HostedControl(HWND item)
{
    if (item == nullptr)
        return nullptr;
    static const UINT getControl = RegisterWindowMessageW(WM_ATLGETCONTROL_NAME);
    return reinterpret_cast<IUnknown*>(SendMessageW(item, getControl, 0, 0));
}

}  // namespace

HRESULT ControlEventsLink::OnControlEvent(LONG controlId, LONG event, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        PageFramework* target = target_;
        if (target == nullptr)
            return E_UNEXPECTED;
        // The owner handles the event with calls into the DTM and the controls, during which its
        // page or view may be let go: it is kept until the event is handled.
        const ComPtr<IUnknown> keep(target->FrameworkUnknown());
        return target->OnControlEvent(controlId, event, data);
    });
}

IUnknown* PageFramework::ControlOwner()
{
    if (!eventsLink_) {
        ComObject<ControlEventsLink>* link = nullptr;
        if (FAILED(ComObject<ControlEventsLink>::CreateInstance(&link)))
            return nullptr;
        link->SetTarget(this);
        eventsLink_.Attach(link);
    }
    return static_cast<IParameterControlEvents*>(eventsLink_.Get());
}

void PageFramework::ForgetControlOwner()
{
    if (eventsLink_)
        eventsLink_->SetTarget(nullptr);
    eventsLink_.Reset();
}

HRESULT PageFramework::EmbeddedControl(int controlId, ComPtr<IParameterControl>* control)
{
    control->Reset();
    if (!IsParameterControl(controlId))
        return S_FALSE;
    IUnknown* hosted = HostedControl(DialogItem(controlId));
    if (hosted == nullptr || FAILED(hosted->QueryInterface(IID_PPV_ARGS(control->GetAddressOf()))) || !*control)
        return E_UNEXPECTED;
    return S_OK;
}

bool PageFramework::IsParameterControl(int controlId)
{
    IUnknown* hosted = HostedControl(DialogItem(controlId));
    if (hosted == nullptr)
        return false;
    ComPtr<IParameterControl> control;
    return SUCCEEDED(hosted->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()))) && control;
}

HRESULT PageFramework::InitParameterControls()
{
    for (LONG index = 0; index < RowCount(); ++index) {
        const ParameterMapRow& row = map_[index];
        if (row.controlId == 0 || !IsParameterControl(row.controlId))
            continue;
        ComPtr<IParameterControl> control;
        if (EmbeddedControl(row.controlId, &control) != S_OK)
            return E_UNEXPECTED;
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = control->SetDtm(dtm_.Get(), &ok);
        if (FAILED(hr) || ok == VARIANT_FALSE)
            return FAILED(hr) ? hr : S_OK;
        ok = VARIANT_FALSE;
        hr = control->SetOwner(row.controlId, ControlOwner(), &ok);
        if (FAILED(hr) || ok == VARIANT_FALSE)
            return FAILED(hr) ? hr : S_OK;
        ScopedBstr label(AnsiToWide(row.label == nullptr ? "" : row.label));
        ScopedBstr format(AnsiToWide(row.format == nullptr ? "" : row.format));
        ok = VARIANT_FALSE;
        hr = control->AddParameter(row.parameterId, label.Get(), format.Get(), &ok);
        if (FAILED(hr) || ok == VARIANT_FALSE)
            return FAILED(hr) ? hr : S_OK;
    }
    return S_OK;
}

}  // namespace k7140
