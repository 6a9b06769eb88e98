#include "pageframework/parameter_page.h"

#include "interfaces/IParameterAttributes.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "pageframework/task_memory.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

std::span<const ParameterMapRow> ClassTable(const PageClassData& data)
{
    return data.parameterMap != nullptr ? data.parameterMap() : std::span<const ParameterMapRow>();
}

}  // namespace

ParameterPage::ParameterPage(const PageClassData& data, HINSTANCE resources)
    : PropertyPageBase(*data.dialog, resources, data.titleId, data.helpFileId, data.docStringId),
      PageFramework(ClassTable(data)), data_(data)
{
    MakeInstanceGuid();
}

ParameterPage::~ParameterPage() = default;

HRESULT ParameterPage::GetPageInfo(PROPPAGEINFO* info)
{
    return ComBoundary([&]() -> HRESULT {
        if (info == nullptr)
            return E_POINTER;
        // The texts are the caller's once the information is whole.
        *info = PROPPAGEINFO{};
        PageInfoTexts texts(info);
        const HRESULT hr = PropertyPageBase::GetPageInfo(info);
        if (FAILED(hr))
            return hr;
        TranslatePageInfo(info);  // the English texts stay where there is no translation
        texts.HandOver();
        return S_OK;
    }, info);
}

HRESULT ParameterPage::SetDirty(BOOL dirty)
{
    PropertyPageBase::SetDirty(dirty != FALSE);
    return S_OK;
}

HRESULT ParameterPage::Apply()
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = ValidateAll();
        if (FAILED(hr))
            return hr;
        return ApplyRows(RowsApplied::All);
    });
}

HRESULT ParameterPage::StoreWhatCanBeStored()
{
    return ComBoundary([&]() -> HRESULT { return ApplyRows(RowsApplied::PastRefused); });
}

HRESULT ParameterPage::ApplyRows(RowsApplied rows)
{
    const unsigned since = EditCount();
    // A write that failed keeps the page dirty, so that OK leaves the view open.
    if (FAILED(ApplyModifiedRows(rows)))
        return E_FAIL;
    // So does an edit the user made while the rows were written and that is still to be
    // applied: S_FALSE, the page dirty.
    if (EditPendingSince(since))
        return S_FALSE;
    // And a row the validator refused, left as it was.
    if (rows == RowsApplied::PastRefused && AnyRowBlocksApply())
        return E_FAIL;
    SetDirty(FALSE);
    return S_OK;
}

HRESULT ParameterPage::NoteWaitingChoices()
{
    return ComBoundary([&]() -> HRESULT {
        NoteWaitingRows();
        notedEdits_ = EditCount();
        return S_OK;
    });
}

HRESULT ParameterPage::EditedSinceNoted()
{
    return ComBoundary([&]() -> HRESULT { return EditPendingSince(notedEdits_) ? S_OK : S_FALSE; });
}

HRESULT ParameterPage::RefuseLockedChoices()
{
    return ComBoundary([&]() -> HRESULT { return RefuseLockedRows() >= 0 ? S_OK : S_FALSE; });
}

LRESULT ParameterPage::OnShowWindow(UINT, WPARAM show, LPARAM, BOOL&)
{
    PrepareShownRows(show);
    pageHidden_ = show == 0;
    if (show == 1) {
        for (LONG row = 0; row < RowCount(); ++row)
            SetRowStateById(map_[row].parameterId, map_[row].stateFlags);
        firstShowPending_ = false;
    }
    // The DTM asks for the cyclic-read list again: the rows' periods while shown, none hidden.
    ComPtr<IServiceCommand> service = DtmInterface<IServiceCommand>();
    if (!service)
        return E_FAIL;
    ScopedVariant command(static_cast<LONG>(kServiceRenewCyclicReads));
    ScopedVariant guid(InstanceGuid());
    const HRESULT hr = service->ExecuteCommand(command.Get(), guid.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ParameterPage::Translate(LONG languageId)
{
    return ComBoundary([&]() -> HRESULT { return TranslateControls(languageId, data_.controlNames); });
}

bool ParameterPage::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return CallbackBoundary(false, [&]() -> bool {
        if (message == WM_SETCURSOR) {
            savedFocus_ = GetFocus();
            result = 0;
            return true;
        }
        if (message == WM_COMMAND) {
            if (OnButtonFocusChange(wParam, lParam)) {
                result = 0;
                return true;
            }
            // The text is remembered, and the notification still reaches the framework's map
            // (a list box's LBN_SETFOCUS shares its code with CBN_KILLFOCUS).
            const bool remembered = RememberControlText(wParam, lParam);
            if (ProcessFrameworkMessage(window, message, wParam, lParam, result))
                return true;
            result = 0;
            return remembered;
        }
        if (ProcessFrameworkMessage(window, message, wParam, lParam, result))
            return true;
        if (message == WM_STYLECHANGING) {
            result = OnStyleChanging(wParam, lParam);
            return true;
        }
        return false;
    });
}

}  // namespace k7140
