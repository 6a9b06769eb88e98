#include "pageframework/parameter_page.h"

#include "interfaces/IParameterAttributes.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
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
    const HRESULT hr = PropertyPageBase::GetPageInfo(info);
    if (FAILED(hr))
        return hr;
    TranslatePageInfo(info);  // the English texts stay where there is no translation
    return S_OK;
}

HRESULT ParameterPage::SetDirty(BOOL dirty)
{
    PropertyPageBase::SetDirty(dirty != FALSE);
    return S_OK;
}

HRESULT ParameterPage::Apply()
{
    const HRESULT hr = ValidateAll();
    if (FAILED(hr))
        return hr;
    // A write that failed keeps the page dirty, so that OK leaves the view open.
    if (FAILED(ApplyModifiedRows()))
        return E_FAIL;
    SetDirty(FALSE);
    return S_OK;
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
    if (languageId == 0) {
        for (const ParameterMapRow& row : map_.Rows()) {
            if (row.controlId != 0)
                RemoveControlTooltip(row.controlId);
        }
        for (const ControlName& entry : data_.controlNames) {
            if (entry.controlId == 0)
                break;
            RemoveControlTooltip(entry.controlId);
        }
        return S_OK;
    }
    ComPtr<ITranslationSource> source;
    if (FAILED(QueryTranslationSource(reinterpret_cast<void**>(source.GetAddressOf()))))
        return S_OK;
    if (ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>()) {
        lastTranslatedControlId_ = 0;  // the embedded controls are translated again
        for (LONG row = 0; row < RowCount(); ++row) {
            ScopedVariant id(static_cast<ULONG>(map_[row].parameterId));
            ScopedVariant mask(static_cast<LONG>(kAttributeDescription));
            ScopedVariant description;
            if (SUCCEEDED(attributes->GetParameterAttribute(id.Get(), mask.Get(), description.Receive())) &&
                description.type() == VT_BSTR && map_[row].controlId != 0) {
                const BSTR text = description.Get().bstrVal;
                AddControlTooltip(map_[row].controlId, WideToAnsi({text == nullptr ? u"" : text, SysStringLen(text)}).c_str());
            }
            RefreshEnumeration(row);
        }
    }
    HRESULT result = S_OK;
    const std::u16string classPath = ClassTranslationPath(*data_.classId, &result);
    if (FAILED(result))
        return result;
    for (const ControlName& entry : data_.controlNames) {
        if (entry.controlId == 0)
            break;
        IUnknown* hosted = nullptr;
        ComPtr<ITranslatable> translatable;
        if (SUCCEEDED(AtlAxGetControl(DialogItem(entry.controlId), &hosted))) {
            hosted->QueryInterface(IID_PPV_ARGS(translatable.GetAddressOf()));
            hosted->Release();
        }
        if (translatable) {
            result = translatable->Translate(languageId);
            continue;
        }
        const std::u16string byId = classPath + u"/Control[@resId = \"" + AnsiToWide(std::to_string(entry.controlId)) + u"\"]";
        const std::u16string byName = classPath + u"/Control[@name = " + XPathStringLiteral(AnsiToWide(entry.name == nullptr ? "" : entry.name)) + u"]";
        result = S_FALSE;
        for (const std::u16string* path : {&byId, &byName}) {
            ScopedBstr query(*path);
            VARIANT_BOOL found = VARIANT_FALSE;
            if (source->HasTranslation(query.Get(), &found) == S_OK && found != VARIANT_FALSE) {
                result = TranslateControl(entry.controlId, query.Get());
                break;
            }
        }
    }
    return result;
}

bool ParameterPage::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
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
}

}  // namespace k7140
