// Texts of dialog controls and of the page's title from the translation file, through the
// DTM's translation source.
#include "pageframework/page_framework.h"

#include <algorithm>
#include <optional>

#include "interfaces/IParameterAttributes.h"
#include "interfaces/ITranslationSource.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/ax_host.h"
#include "pageframework/control_kinds.h"
#include "pageframework/task_memory.h"
#include "platform/automation/code_page.h"
#include "platform/registry/ole_reg.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "xml/module_folders.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

std::u16string_view View(BSTR text) { return {text == nullptr ? u"" : text, SysStringLen(text)}; }

// The translation of key + child in the current language; nullopt when there is none (or,
// for a control, when the "translation" is the key itself).
std::optional<std::u16string> LocaleText(ITranslationSource* source, std::u16string_view key, std::u16string_view child,
                                         bool refuseKey = false)
{
    std::u16string path(key);
    path += child;
    ScopedBstr query(path);
    ScopedBstr text;
    VARIANT_BOOL found = VARIANT_FALSE;
    if (source->GetLocaleText(query.Get(), text.Receive(), &found) != S_OK || found == VARIANT_FALSE)
        return std::nullopt;
    if (refuseKey && View(text.Get()) == key)
        return std::nullopt;
    return std::u16string(View(text.Get()));
}

// A bitmap file named by the translation file: a plain name inside the translation folder.
bool IsPlainFileName(std::u16string_view name)
{
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string_view::npos &&
           name.find(u"..") == std::u16string_view::npos;
}

bool IsBitmapStatic(HWND control)
{
    return ControlKindOfWindow(control) == kKindStatic &&
           (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK) == SS_BITMAP;
}

LPOLESTR TaskString(std::u16string_view text)
{
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

void ReplaceTaskString(LPOLESTR* field, std::u16string_view text)
{
    LPOLESTR copy = TaskString(text);
    if (copy == nullptr)
        return;
    CoTaskMemFree(*field);
    *field = copy;
}

}  // namespace

std::u16string ClassTranslationPath(REFCLSID clsid, HRESULT* result)
{
    LPOLESTR name = nullptr;
    *result = OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &name);
    const TaskMemory<OLECHAR> held(name);
    if (FAILED(*result))
        return {};
    const std::u16string className(name == nullptr ? u"" : name);
    if (className.empty())
        *result = S_FALSE;
    return u"localization/ActiveXList/ActiveX[@classname=" + XPathStringLiteral(className) + u"]";
}

HRESULT PageFramework::QueryTranslationSource(void** out)
{
    return ComBoundary([&]() -> HRESULT {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = nullptr;
        if (!dtm_)
            return E_NOINTERFACE;
        const HRESULT hr = dtm_->QueryInterface(IID_ITranslationSource, out);
        if (FAILED(hr) || *out == nullptr) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }, out);
}

HRESULT PageFramework::TranslateControl(int controlId, BSTR key)
{
    ComPtr<ITranslationSource> source;
    if (FAILED(QueryTranslationSource(reinterpret_cast<void**>(source.GetAddressOf()))))
        return S_OK;
    HWND control = DialogItem(controlId);
    if (auto text = LocaleText(source.Get(), View(key), u"/Text", true)) {
        if (IsBitmapStatic(control)) {
            if (!IsPlainFileName(*text))
                return E_FAIL;
            const std::u16string file = GetTranslationFolder() + *text;
            HANDLE bitmap = LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
            if (bitmap == nullptr)
                return GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) ? E_OUTOFMEMORY : E_FAIL;
            SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        } else {
            SetWindowTextA(control, WideToAnsi(*text).c_str());
        }
    }
    if (auto tip = LocaleText(source.Get(), View(key), u"/Tooltip", true))
        AddControlTooltip(controlId, WideToAnsi(*tip).c_str());
    return S_OK;
}

HRESULT PageFramework::TranslatePageInfo(PROPPAGEINFO* info)
{
    if (info == nullptr)
        return E_POINTER;
    ComPtr<ITranslationSource> source;
    if (FAILED(QueryTranslationSource(reinterpret_cast<void**>(source.GetAddressOf()))))
        return S_OK;
    HRESULT hr = S_OK;
    const std::u16string classPath = ClassTranslationPath(FrameworkClassId(), &hr);
    if (FAILED(hr))
        return hr;
    if (auto title = LocaleText(source.Get(), classPath, u"/Title"))
        ReplaceTaskString(&info->pszTitle, *title);
    if (auto helpFile = LocaleText(source.Get(), classPath, u"/HelpFile"))
        ReplaceTaskString(&info->pszHelpFile, *helpFile);
    return S_OK;
}

HRESULT PageFramework::TranslateControls(LONG languageId, std::span<const ControlName> controlNames)
{
    if (languageId == 0) {
        for (const ParameterMapRow& row : map_.Rows()) {
            if (row.controlId != 0)
                RemoveControlTooltip(row.controlId);
        }
        for (const ControlName& entry : controlNames) {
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
    const std::u16string classPath = ClassTranslationPath(FrameworkClassId(), &result);
    if (FAILED(result))
        return result;
    for (const ControlName& entry : controlNames) {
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

}  // namespace k7140
