#include "controls/parameter_control.h"

#include "controls/init_data.h"

#include <algorithm>
#include <array>

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/var_convert.h"
#include "platform/ui/keyboard.h"

namespace frame_controls {
namespace {

constexpr int kLineHeight = 16;
constexpr LONG kEditable = 0x01;
constexpr LONG kModified = 0x02;
constexpr LONG kInvalid = 0x04;
constexpr LONG kUnavailable = 0x08;
constexpr LONG kTitle = static_cast<LONG>(0x80000000u);

VARIANT_BOOL Answer(VARIANT_BOOL* ok, bool yes)
{
    if (ok != nullptr)
        *ok = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

std::u16string ValueText(const VARIANT& value)
{
    if ((value.vt & VT_ARRAY) != 0)
        return u"(array)";
    if (value.vt == VT_EMPTY)
        return u"";
    ScopedVariant text;
    if (FAILED(VariantChangeTypeEx(text.Receive(), const_cast<VARIANT*>(&value), LOCALE_EN_US, 0, VT_BSTR)) ||
        text.type() != VT_BSTR)
        return u"?";
    return text.Get().bstrVal != nullptr ? std::u16string(text.Get().bstrVal) : u"";
}

void ParameterControl::FinalRelease()
{
    owner_ = nullptr;
    dtm_ = nullptr;
    LinesControl::FinalRelease();
}

HRESULT ParameterControl::SetDtm(IUnknown* dtm, VARIANT_BOOL* ok)
{
    dtm_ = dtm;
    Answer(ok, dtm != nullptr);
    return S_OK;
}

HRESULT ParameterControl::AddParameter(LONG parameterId, BSTR label, BSTR displayFormat, VARIANT_BOOL* ok)
{
    ParameterLine line;
    line.id = parameterId;
    line.label = label != nullptr ? label : u"";
    line.format = displayFormat != nullptr ? displayFormat : u"";
    lines_.push_back(std::move(line));
    Changed();
    Answer(ok, true);
    return S_OK;
}

HRESULT ParameterControl::ClearParameters(VARIANT_BOOL* ok)
{
    lines_.clear();
    selected_ = -1;
    Changed();
    Answer(ok, true);
    return S_OK;
}

int ParameterControl::IndexOf(LONG parameterId) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].id == parameterId)
            return static_cast<int>(i);
    return -1;
}

HRESULT ParameterControl::SetValue(LONG parameterId, VARIANT value)
{
    bool found = false;
    for (ParameterLine& line : lines_)
        if (line.id == parameterId) {
            found = true;
            if (FAILED(VariantCopy(line.value.Receive(), &value)))
                return E_OUTOFMEMORY;
            line.editing = false;
            line.typed.clear();
            ValueShown(line);
        }
    Changed();
    return found ? S_OK : E_INVALIDARG;
}

HRESULT ParameterControl::SetState(LONG parameterId, LONG rowStateFlags)
{
    bool found = false;
    for (ParameterLine& line : lines_)
        if (line.id == parameterId) {
            found = true;
            line.state = rowStateFlags;
        }
    Changed();
    return found ? S_OK : E_INVALIDARG;
}

HRESULT ParameterControl::GetValue(LONG parameterId, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    const int index = IndexOf(parameterId);
    if (index < 0)
        return E_INVALIDARG;
    const ParameterLine& line = lines_[static_cast<std::size_t>(index)];
    VariantInit(value);
    if (line.editing) {
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(line.typed.data(), static_cast<UINT>(line.typed.size()));
        return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    return VariantCopy(value, &line.value.Get());
}

HRESULT ParameterControl::SetOwner(LONG controlId, IUnknown* owner, VARIANT_BOOL* ok)
{
    controlId_ = controlId;
    owner_ = nullptr;
    if (owner != nullptr)
        owner->QueryInterface(IID_PPV_ARGS(owner_.GetAddressOf()));
    Answer(ok, static_cast<bool>(owner_));
    return S_OK;
}

HRESULT ParameterControl::FocusParameter(LONG, VARIANT parameterId, VARIANT_BOOL* handled)
{
    if (handled == nullptr)
        return E_POINTER;
    *handled = VARIANT_FALSE;
    ScopedVariant id;
    if (FAILED(VariantChangeType(id.Receive(), &parameterId, 0, VT_UI4)))
        return E_INVALIDARG;
    const int index = IndexOf(static_cast<LONG>(id.Get().ulVal));
    if (index < 0)
        return S_OK;
    selected_ = index;
    if (Window() != nullptr)
        SetFocus(Window());
    Changed();
    *handled = VARIANT_TRUE;
    return S_OK;
}

HRESULT ParameterControl::Translate(LONG languageId)
{
    language_ = languageId;
    return S_OK;
}

HRESULT ParameterControl::Close(DWORD saveOption)
{
    owner_ = nullptr;
    return LinesControl::Close(saveOption);
}

HRESULT ParameterControl::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    // The data is small: a few dozen bytes, the trend chart's some sixteen kilobytes.
    constexpr ULONG kLargest = 1u << 20;
    std::vector<BYTE> data;
    std::array<BYTE, 4096> chunk{};
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read);
        if (FAILED(hr))
            return hr;
        data.insert(data.end(), chunk.begin(), chunk.begin() + read);
        if (data.size() > kLargest)
            return E_FAIL;
        if (read < chunk.size())
            break;
    }
    return LoadData(data);
}

HRESULT ParameterControl::InitNew() { return S_OK; }

HRESULT ParameterControl::LoadExtentData(std::span<const BYTE> data)
{
    ExtentData read;
    const HRESULT hr = ReadExtentData(data, &read);
    if (SUCCEEDED(hr))
        SetExtentFromData(read.extent);
    return hr;
}

bool ParameterControl::Editable(const ParameterLine& line) const
{
    return (line.state & kEditable) != 0 && (line.state & (kUnavailable | kTitle)) == 0;
}

void ParameterControl::Fire(LONG event, const VARIANT& data)
{
    ComPtr<IParameterControlEvents> owner = owner_;  // the owner may release the control meanwhile
    if (owner)
        owner->OnControlEvent(controlId_, event, data);
}

void ParameterControl::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(lines_.size()))
        return;
    selected_ = index;
    Changed();
    Fire(2, ScopedVariant(static_cast<ULONG>(lines_[static_cast<std::size_t>(index)].id)).Get());
}

void ParameterControl::Type(char16_t character)
{
    if (selected_ < 0 || selected_ >= static_cast<int>(lines_.size()))
        return;
    ParameterLine& line = lines_[static_cast<std::size_t>(selected_)];
    if (!Editable(line))
        return;
    if (!line.editing) {
        line.editing = true;
        line.typed.clear();
    }
    if (character == 0x08) {
        if (!line.typed.empty())
            line.typed.pop_back();
    } else {
        line.typed.push_back(character);
    }
    const LONG id = line.id;
    Changed();
    Fire(3, ScopedVariant(static_cast<ULONG>(id)).Get());
}

void ParameterControl::Commit()
{
    if (selected_ < 0 || selected_ >= static_cast<int>(lines_.size()))
        return;
    ParameterLine& line = lines_[static_cast<std::size_t>(selected_)];
    if (!line.editing)
        return;
    const LONG id = line.id;
    line.value.Set(std::u16string_view(line.typed));
    line.editing = false;
    line.typed.clear();
    // [id, value] as the owner reads it.
    ScopedSafeArray pair(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    if (!pair)
        return;
    ScopedVariant first(static_cast<ULONG>(id));
    LONG index = 0;
    SafeArrayPutElement(pair.Get(), &index, const_cast<VARIANT*>(&first.Get()));
    index = 1;
    SafeArrayPutElement(pair.Get(), &index, const_cast<VARIANT*>(&line.value.Get()));
    const ScopedVariant data(pair.Release());
    Changed();
    Fire(4, data.Get());
}

std::u16string ParameterControl::LineText(const ParameterLine& line) const
{
    std::u16string text = line.label + u" = ";
    text += line.editing ? line.typed + u"_" : ValueText(line.value.Get());
    return text;
}

std::vector<std::u16string> ParameterControl::Lines() const
{
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParameterLine& line = lines_[i];
        std::u16string text = (static_cast<int>(i) == selected_ ? u"> " : u"  ") + LineText(line);
        std::u16string marks;
        auto mark = [&](bool on, const char16_t* word) {
            if (on)
                marks += (marks.empty() ? u"" : u", ") + std::u16string(word);
        };
        mark((line.state & kTitle) != 0, u"title");
        mark(Editable(line), u"editable");
        mark((line.state & kModified) != 0, u"modified");
        mark((line.state & kInvalid) != 0, u"invalid");
        mark((line.state & kUnavailable) != 0, u"unavailable");
        if (!marks.empty())
            text += u" [" + marks + u"]";
        lines.push_back(std::move(text));
    }
    return lines;
}

bool ParameterControl::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GETDLGCODE:
        result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        Select(GET_Y_LPARAM(lParam) / kLineHeight);
        return true;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Select(selected_ - 1); break;
        case VK_DOWN: Select(selected_ + 1); break;
        case VK_RETURN: Commit(); break;
        case VK_ESCAPE:
            if (selected_ >= 0 && selected_ < static_cast<int>(lines_.size())) {
                lines_[static_cast<std::size_t>(selected_)].editing = false;
                Changed();
            }
            break;
        default: break;
        }
        return true;
    case WM_CHAR:
        if (wParam >= 0x20 || wParam == 0x08)
            Type(static_cast<char16_t>(wParam));
        return true;
    default:
        return false;
    }
}

}  // namespace frame_controls
