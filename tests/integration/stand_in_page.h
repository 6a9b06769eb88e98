// A stand-in page of the DTM for the module tests: registered with the DTM under an id, it
// asks for cyclic reads of the records given, or does what its settings say; released as a
// frame releases its pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "lib/stand_in_user_interface.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::test {

// A page with the settings given, registered as a page.
inline HRESULT OpenPage(IDtm* dtm, const std::u16string& id, frame::StandInSettings settings, ComPtr<IUnknown>* page)
{
    settings.registrationFlags = 1;
    HRESULT hr = frame::StandInUserInterface::Create(settings, page->GetAddressOf());
    ComPtr<IDtmActiveXControl> control;
    if (SUCCEEDED(hr))
        hr = page->As(&control);
    VARIANT_BOOL registered = VARIANT_FALSE;
    if (SUCCEEDED(hr))
        hr = control->Init(ScopedBstr(id).Get(), ScopedBstr(u"").Get(), dtm, &registered);
    return hr;
}

inline HRESULT OpenReadingPage(IDtm* dtm, const std::u16string& id, std::vector<std::pair<ULONG, ULONG>> reads,
                               ComPtr<IUnknown>* page)
{
    frame::StandInSettings settings;
    settings.cyclicReads = std::move(reads);
    return OpenPage(dtm, id, std::move(settings), page);
}

inline void ReleasePage(ComPtr<IUnknown>& page)
{
    if (page == nullptr)
        return;
    ComPtr<IDtmActiveXControl> control;
    page.As(&control);
    VARIANT_BOOL released = VARIANT_FALSE;
    if (control != nullptr)
        control->PrepareToRelease(&released);
    page.Reset();
}

}  // namespace k7140::test
