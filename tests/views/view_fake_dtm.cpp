#include "view_fake_dtm.h"

#include <algorithm>

#include "platform/automation/code_page.h"
#include "xml/variant_id.h"

namespace k7140::test {
namespace {

std::u16string TextOf(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

}  // namespace

std::span<const InterfaceMapEntry> ViewFakeDtm::InterfaceMap()
{
    // The FakeDtm's entries take the object as a FakeDtm: it is the first base.
    static const std::vector<InterfaceMapEntry> map = [] {
        std::vector<InterfaceMapEntry> entries(FakeDtm::InterfaceMap().begin(), FakeDtm::InterfaceMap().end());
        entries.push_back({&IID_IQuortex_6620_Revision_2, nullptr, [](void* object, void** out) -> HRESULT {
                               auto* self = static_cast<ViewFakeDtm*>(object);
                               if (!self->answersQuortex)
                                   return E_NOINTERFACE;
                               auto* dtm = static_cast<IQuortex_6620_Revision_2*>(self);
                               dtm->AddRef();
                               *out = dtm;
                               return S_OK;
                           }});
        entries.push_back(InterfaceEntry<ViewFakeDtm, IDtm>());
        return entries;
    }();
    return map;
}

ComPtr<ComObject<ViewFakeDtm>> ViewFakeDtm::CreateView()
{
    ComObject<ViewFakeDtm>* object = nullptr;
    ComObject<ViewFakeDtm>::CreateInstance(&object);
    ComPtr<ComObject<ViewFakeDtm>> fake;
    fake.Attach(object);
    return fake;
}

HRESULT ViewFakeDtm::GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value)
{
    ULONG field = 0;
    ULONG number = 0;
    if (SUCCEEDED(VariantToULong(mask, &field)) && field == 0x4 && SUCCEEDED(VariantToULong(id, &number))) {
        calls.push_back("GetParameterAttribute " + std::to_string(number) + " 4");
        if (value == nullptr)
            return E_POINTER;
        VariantInit(value);
        if (unnamed.count(static_cast<LONG>(number)) != 0)
            return S_OK;
        const auto named = names.find(static_cast<LONG>(number));
        const std::u16string text = named != names.end() ? named->second : u"Name " + [&] {
            const std::string digits = std::to_string(number);
            return std::u16string(digits.begin(), digits.end());
        }();
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    }
    return FakeDtm::GetParameterAttribute(id, mask, value);
}

HRESULT ViewFakeDtm::RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags)
{
    if (FAILED(registerAnswer))
        return registerAnswer;
    const HRESULT hr = FakeDtm::RegisterUserInterface(invokeId, userInterface, flags);
    if (SUCCEEDED(hr) && (flags & 1) == 0) {
        ++openViews;
        openIds_.push_back(TextOf(invokeId));
    }
    return hr;
}

HRESULT ViewFakeDtm::UnregisterUserInterface(BSTR invokeId)
{
    const auto open = std::find(openIds_.begin(), openIds_.end(), TextOf(invokeId));
    if (open != openIds_.end()) {
        openIds_.erase(open);
        if (--openViews == 0)
            dataSetLocked = false;
    }
    return FakeDtm::UnregisterUserInterface(invokeId);
}

HRESULT ViewFakeDtm::CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed)
{
    calls.push_back("CloseUserInterface " + WideToAnsi(TextOf(invokeId)));
    if (closed == nullptr)
        return E_POINTER;
    *closed = closeView ? closeView(TextOf(invokeId)) : VARIANT_FALSE;
    return S_OK;
}

HRESULT ViewFakeDtm::EnableFunction(LONG functionId, BOOL enable)
{
    calls.push_back("EnableFunction " + std::to_string(functionId) + " " + std::to_string(enable != FALSE ? 1 : 0));
    functionEnabled[functionId] = enable != FALSE;
    return S_OK;
}

HRESULT ViewFakeDtm::ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button)
{
    ULONG number = 0;
    VariantToULong(style, &number);
    questions.push_back(TextOf(title) + u"|" + TextOf(text) + u"|" +
                        [&] {
                            const std::string digits = std::to_string(number);
                            return std::u16string(digits.begin(), digits.end());
                        }());
    calls.push_back("ShowUserMessage");
    if (button == nullptr)
        return E_POINTER;
    *button = answer;
    return S_OK;
}

HRESULT ViewFakeDtm::ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    ULONG number = 0;
    if (duringApply && SUCCEEDED(VariantToULong(id, &number)))
        duringApply(static_cast<LONG>(number));
    return FakeDtm::ApplyParameterValue(id, value, done);
}

HRESULT ViewFakeDtm::ExecuteCommand(VARIANT command, VARIANT data)
{
    ULONG number = 0;
    if (SUCCEEDED(VariantToULong(command, &number)) && number == 4) {
        calls.push_back("ExecuteCommand 4 ");
        if (FAILED(lockCommandAnswer))
            return lockCommandAnswer;
        dataSetLocked = dataSetLocked || openViews > 0;
        return S_OK;
    }
    return FakeDtm::ExecuteCommand(command, data);
}

HRESULT ViewFakeDtm::GetLockState(LONG* locked)
{
    if (locked == nullptr)
        return E_INVALIDARG;
    *locked = lockState;
    return S_OK;
}

HRESULT ViewFakeDtm::OnlineParamUpload()
{
    calls.push_back("OnlineParamUpload");
    return S_OK;
}

HRESULT ViewFakeDtm::StopOnlineParamUpload()
{
    calls.push_back("StopOnlineParamUpload");
    return S_OK;
}

}  // namespace k7140::test
