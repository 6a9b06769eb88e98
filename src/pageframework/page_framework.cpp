#include "pageframework/page_framework.h"

#include "comm/guid_string.h"
#include "pageframework/control_events_link.h"
#include "pageframework/control_kinds.h"
#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "xml/variant_equal.h"

namespace k7140 {

LONG GetParameterInt(IParameterAccess* dtm, LONG parameterId)
{
    if (dtm == nullptr)
        return -1;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant value;
    if (FAILED(dtm->GetParameterValue(id.Get(), value.Receive())))
        return -1;
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), value.ptr(), 0, VT_I4)) || number.type() != VT_I4)
        return -1;
    return number.Get().lVal;
}

PageFramework::PageFramework(std::span<const ParameterMapRow> table)
    : xml_([this](std::string_view text) { DiagnosticText(text, kXmlDiagnosticChars); })
{
    constructed_ = ParameterMapCopy::Make(table, &map_);
    shownTexts_.resize(static_cast<std::size_t>(map_.Count()));
    typedRows_.resize(static_cast<std::size_t>(map_.Count()));
    refusedRows_.resize(static_cast<std::size_t>(map_.Count()));
    rowEdits_.resize(static_cast<std::size_t>(map_.Count()));
    brush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    scheme_.Reset();
}

PageFramework::~PageFramework()
{
    ForgetControlOwner();
    if (brush_ != nullptr)
        DeleteObject(brush_);
}

void PageFramework::MakeInstanceGuid()
{
    // Without a GUID every such page would register under one null name.
    const HRESULT hr = CreateGuidString(instanceGuid_.Receive());
    if (FAILED(hr) && SUCCEEDED(constructed_))
        constructed_ = hr;
}

HRESULT PageFramework::OnFrameworkMessage(BSTR)
{
    return ComBoundaryAnswering(E_NOTIMPL, [&]() -> HRESULT { return E_NOTIMPL; });
}

void PageFramework::Diagnostic(const char* format, ...)
{
    char buffer[kDiagnosticChars];
    va_list args;
    va_start(args, format);
    _vsnprintf_s(buffer, sizeof(buffer), _TRUNCATE, format, args);
    va_end(args);
    DiagnosticText(buffer);
}

void PageFramework::DiagnosticText(std::string_view text, std::size_t chars)
{
    if (text.size() >= chars)
        text = text.substr(0, chars - 1);
    ScopedBstr message(AnsiToWide(text));
    OnFrameworkMessage(message.Get());
}

bool PageFramework::IsVariantEqual(VARIANT first, VARIANT second) { return k7140::IsVariantEqual(first, second); }

HWND PageFramework::DialogItem(int controlId) const
{
    HWND window = FrameworkWindow();
    return window == nullptr ? nullptr : GetDlgItem(window, controlId);
}

LONG PageFramework::RowOfControl(LONG controlId) const
{
    for (LONG row = 0; row < RowCount(); ++row) {
        if (map_[row].controlId == controlId)
            return row;
    }
    return -1;
}

int PageFramework::GetControlKind(HWND window) { return ControlKindOfWindow(window); }

int PageFramework::GetControlKindById(int controlId) { return ControlKindOfWindow(DialogItem(controlId)); }

}  // namespace k7140
