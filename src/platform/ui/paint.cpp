#include <algorithm>
#include <utility>
#include "platform/ui/paint.h"

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {

UINT CtlColorMessageOf(HWND window)
{
    const auto found = Find(window);
    if (!found)
        return 0;
    const std::u16string name = ClassNameOf(*found);
    const DWORD style = found->style;
    const bool disabled = (style & WS_DISABLED) != 0;
    if (EqualsIgnoringCase(name, WC_STATIC))
        return WM_CTLCOLORSTATIC;
    if (EqualsIgnoringCase(name, WC_BUTTON)) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_GROUPBOX:
        case BS_AUTORADIOBUTTON: return WM_CTLCOLORSTATIC;
        default: return WM_CTLCOLORBTN;
        }
    }
    if (EqualsIgnoringCase(name, WC_EDIT))
        return (style & ES_READONLY) != 0 || disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (EqualsIgnoringCase(name, WC_COMBOBOX))
        return disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (EqualsIgnoringCase(name, WC_LISTBOX))
        return WM_CTLCOLORLISTBOX;
    if (EqualsIgnoringCase(name, WC_SCROLLBAR))
        return WM_CTLCOLORSCROLLBAR;
    if (EqualsIgnoringCase(name, WC_DIALOG))
        return WM_CTLCOLORDLG;
    return 0;
}

namespace {

void PaintOne(HWND handle)
{
    const auto window = FindOwn(handle);
    if (!window || (window->style & WS_VISIBLE) == 0)
        return;
    PaintRecord record{TRUE, CtlColorMessageOf(handle), nullptr, CLR_INVALID, CLR_INVALID, CLR_INVALID};
    // A dialog asks itself; a control asks its parent.
    HWND asked = record.message == WM_CTLCOLORDLG ? handle : window->parent;
    if (record.message != 0 && asked != nullptr) {
        // Without a device context (memory ran out) the window stays to be painted.
        HDC dc = GetDC(handle);
        if (dc == nullptr)
            return;
        if (window->font != nullptr)
            SelectObject(dc, window->font);
        record.brush = reinterpret_cast<HBRUSH>(
            SendMessageW(asked, record.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle)));
        LOGBRUSH brush{};
        if (record.brush != nullptr && GetObjectW(record.brush, sizeof(brush), &brush) == sizeof(brush) &&
            brush.lbStyle == BS_SOLID)
            record.brushColor = brush.lbColor;
        record.textColor = GetTextColor(dc);
        record.backColor = GetBkColor(dc);
        ReleaseDC(handle, dc);
    }
    if (const auto still = FindOwn(handle)) {
        still->painted = record;
        still->needsPaint = false;
        const std::vector<HWND> children = still->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            PaintOne(*it);
    }
}

}  // namespace
}  // namespace platform_ui

using namespace platform_ui;

BOOL Paint(HWND window)
{
    if (!FindOwn(window))
        return FALSE;
    PaintOne(window);
    return TRUE;
}

BOOL GetPaintRecord(HWND window, PaintRecord* record)
{
    const auto found = Find(window);
    if (!found || record == nullptr || !found->painted.painted)
        return FALSE;
    *record = found->painted;
    return TRUE;
}
