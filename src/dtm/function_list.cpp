// The function list: which entries of the function table the frame is offered, with their
// translated texts, and the switching of an entry on and off.
#include <string>

#include "dtm/function_event.h"
#include "dtm/user_interface_part.h"
#include "dtm/worker_events.h"
#include "interfaces/IStateControl.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

std::u16string Wide(const char* text) { return text == nullptr ? std::u16string() : AnsiToWide(text); }

}  // namespace

UserInterfacePart::UserInterfacePart() : functionTable_(CopyFunctionTable()) {}

HRESULT UserInterfacePart::GetFunctionText(LPCSTR key, LONG functionId, LPCSTR field, BSTR* text)
{
    return ComBoundary([&]() -> HRESULT {
        if (text == nullptr)
            return E_POINTER;
        *text = nullptr;
        if (field == nullptr)
            return E_INVALIDARG;
        if (auto translation = Query<ITranslationSource>()) {
            const ScopedBstr path(FormatWide(u"localization/DTM/FunctionList/Function[@id=\"%d\"]/%s",
                                             static_cast<int>(functionId), Wide(field).c_str()));
            ScopedBstr translated;
            VARIANT_BOOL found = VARIANT_FALSE;
            const HRESULT hr = translation->GetLocaleText(path.Get(), translated.Receive(), &found);
            if (IsMemoryFailure(hr))
                return hr;
            if (SUCCEEDED(hr) && found == VARIANT_TRUE) {
                *text = translated.Release();
                return S_OK;
            }
        }
        auto state = Query<IStateControl>();
        if (state == nullptr)
            return E_FAIL;
        return state->LoadResourceText(key, text);
    }, text);
}

HRESULT UserInterfacePart::FunctionEntryElement(const FunctionEntry& entry, BSTR* element)
{
    // A text that cannot be had at all is the table's own; one that could not be had for want
    // of memory fails the element.
    auto text = [&](const char* key, const char* field, ScopedBstr* value) -> HRESULT {
        const HRESULT hr = GetFunctionText(key, entry.functionId, field, value->Receive());
        if (IsMemoryFailure(hr))
            return hr;
        if (FAILED(hr) && key != nullptr && value->Allocate(Wide(key)) == nullptr)
            return E_OUTOFMEMORY;
        return S_OK;
    };
    ScopedBstr name, label, help, icon;
    HRESULT hr = S_OK;
    if (FAILED(hr = text(entry.nameText, "Name", &name)) || FAILED(hr = text(entry.labelText, "Label", &label)) ||
        FAILED(hr = text(entry.helpText, "Help", &help)) ||
        FAILED(hr = text(entry.iconName, "IconName", &icon)))  // looked up as the table says, written nowhere
        return hr;
    return BuildFunctionElement(entry, label.Get(), name.Get(), help.Get(), element);
}

HRESULT UserInterfacePart::GetFunctionEntries(BSTR* elements)
{
    return ComBoundary([&]() -> HRESULT {
        if (elements == nullptr)
            return E_POINTER;
        *elements = nullptr;
        const DtmMembers& m = Members();
        std::u16string list;
        for (std::size_t i = 0; i < functionTable_.size() && functionTable_[i].kind != kFunctionTableEnd; ++i) {
            // A copy: looking up the texts calls out of the part.
            const FunctionEntry entry = functionTable_[i];
            if (!IsFunctionListed(entry, static_cast<ULONG>(m.userLevel), static_cast<ULONG>(m.operationPhase)))
                continue;
            ScopedBstr element;
            const HRESULT hr = FunctionEntryElement(entry, element.Receive());
            if (IsMemoryFailure(hr))
                return hr;
            if (FAILED(hr))
                continue;  // a failing element is left out, the others are still listed
            list += element.View();
        }
        if (list.empty())
            return S_OK;
        *elements = SysAllocStringLen(list.data(), static_cast<UINT>(list.size()));
        return *elements != nullptr ? S_OK : E_OUTOFMEMORY;
    }, elements);
}

HRESULT UserInterfacePart::EnableFunction(LONG functionId, BOOL enable)
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        if (m.container == nullptr)
            return S_OK;  // nobody to tell before the environment is set
        FunctionEntry* entry = nullptr;
        if (FAILED(FindFunctionEntry(functionTable_, functionId, &entry)))
            return E_FAIL;
        if (enable != FALSE)
            entry->statusFlags |= kFunctionEnabled;
        else
            entry->statusFlags &= static_cast<BYTE>(~kFunctionEnabled);
        return m.worker.SendWorkerEvent(kEventFunctionChanged, ScopedVariant());
    });
}

HRESULT UserInterfacePart::CountFunctionViews(LONG functionId, LONG change, ULONG* views)
{
    return ComBoundary([&]() -> HRESULT {
        if (views == nullptr)
            return E_POINTER;
        if (change < -1 || change > 1)
            return E_INVALIDARG;
        *views = 0;
        FunctionEntry* entry = nullptr;
        if (FAILED(FindFunctionEntry(functionTable_, functionId, &entry)))
            return E_FAIL;
        ULONG& count = functionViews_[functionId];
        if (change < 0 && count == 0)
            return S_FALSE;  // no view holds it: nothing to count down
        count = change < 0 ? count - 1 : count + static_cast<ULONG>(change);
        *views = count;
        return S_OK;
    }, views);
}

HRESULT UserInterfacePart::RunFunctionHandler(LONG functionId, HRESULT* handlerResult)
{
    FunctionEntry* found = nullptr;
    if (FAILED(FindFunctionEntry(functionTable_, functionId, &found)) || found->handler == nullptr)
        return E_FAIL;
    const FunctionEntry entry = *found;
    ReportFunctionEvent(Identity(), entry.nameText, nullptr);
    *handlerResult = entry.handler(Identity());
    return S_OK;
}

}  // namespace k7140
