// Painting on demand: which WM_CTLCOLOR message each kind of control sends, to whom, and
// what the answer leaves recorded.
#include <gtest/gtest.h>

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "support/ui_recorder.h"

namespace {

using k7140::test::UiRecorder;

TEST(UiPaint, EachKindOfControlAsksItsParentWithItsColourMessage)
{
    const struct {
        const char16_t* className;
        DWORD style;
        bool enabled;
        UINT message;
    } rows[] = {
        {WC_STATIC, SS_LEFT, true, WM_CTLCOLORSTATIC},
        {WC_BUTTON, BS_AUTOCHECKBOX, true, WM_CTLCOLORSTATIC},
        {WC_BUTTON, BS_AUTORADIOBUTTON, true, WM_CTLCOLORSTATIC},
        {WC_BUTTON, BS_GROUPBOX, true, WM_CTLCOLORSTATIC},
        {WC_BUTTON, BS_PUSHBUTTON, true, WM_CTLCOLORBTN},
        {WC_BUTTON, BS_DEFPUSHBUTTON, true, WM_CTLCOLORBTN},
        {WC_EDIT, ES_AUTOHSCROLL, true, WM_CTLCOLOREDIT},
        {WC_EDIT, ES_READONLY, true, WM_CTLCOLORSTATIC},
        {WC_EDIT, 0, false, WM_CTLCOLORSTATIC},
        {WC_COMBOBOX, CBS_DROPDOWNLIST, true, WM_CTLCOLOREDIT},
        {WC_COMBOBOX, CBS_DROPDOWNLIST, false, WM_CTLCOLORSTATIC},
        {WC_LISTBOX, 0, true, WM_CTLCOLORLISTBOX},
        {WC_SCROLLBAR, SBS_VERT, true, WM_CTLCOLORSCROLLBAR},
        {PROGRESS_CLASS, 0, true, 0},
        {WC_TABCONTROL, 0, true, 0},
        {WC_LISTVIEW, 0, true, 0},
        {WC_TREEVIEW, 0, true, 0},
    };
    for (const auto& row : rows) {
        UiRecorder recorder;
        HWND control = CreateWindowExW(0, row.className, u"", WS_CHILD | WS_VISIBLE | row.style, 10, 10, 100, 20,
                                       recorder.Parent(), reinterpret_cast<HMENU>(5), nullptr, nullptr);
        EnableWindow(control, row.enabled);
        recorder.Clear();
        ASSERT_TRUE(Paint(recorder.Parent()));
        const auto asked = recorder.Events({WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX,
                                            WM_CTLCOLORSCROLLBAR, WM_CTLCOLORDLG});
        if (row.message == 0) {
            EXPECT_TRUE(asked.empty()) << static_cast<const void*>(row.className);
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << std::hex << row.style;
        EXPECT_EQ(asked[0].message, row.message) << std::hex << row.style;
        EXPECT_EQ(asked[0].control, control);
        PaintRecord record{};
        ASSERT_TRUE(GetPaintRecord(control, &record));
        EXPECT_EQ(record.message, row.message);
    }
}

// A dialog asks itself; the edit field inside a combo box asks through the combo box; the
// parent's answer (brush, colours) is what the control keeps.
INT_PTR CALLBACK ColouringDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    static HBRUSH brush = nullptr;
    if (message == WM_CTLCOLOREDIT) {
        if (brush == nullptr)
            brush = CreateSolidBrush(RGB(255, 255, 0));
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 0));
        return reinterpret_cast<INT_PTR>(brush);
    }
    if (message == WM_DESTROY && brush != nullptr) {
        DeleteObject(brush);
        brush = nullptr;
    }
    return FALSE;
}

TEST(UiPaint, DialogsAskThemselvesAndComboEditsAskThroughTheirComboBox)
{
    static const DialogItemTemplate items[] = {
        {100, WC_COMBOBOX, u"", WS_VISIBLE | CBS_DROPDOWN, 0, 10, 10, 100, 60},
    };
    const DialogTemplate dialogTemplate{WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 200, 100, u"", 8, u"MS Sans Serif",
                                        items, {}};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, nullptr, &ColouringDialog, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Paint(dialog));
    PaintRecord record{};
    ASSERT_TRUE(GetPaintRecord(dialog, &record));
    EXPECT_EQ(record.message, static_cast<UINT>(WM_CTLCOLORDLG));
    EXPECT_EQ(record.brushColor, GetSysColor(COLOR_BTNFACE));
    HWND edit = GetWindow(GetDlgItem(dialog, 100), GW_CHILD);
    ASSERT_TRUE(GetPaintRecord(edit, &record));
    EXPECT_EQ(record.message, static_cast<UINT>(WM_CTLCOLOREDIT));
    EXPECT_EQ(record.brushColor, RGB(255, 255, 0));
    EXPECT_EQ(record.textColor, RGB(0, 0, 255));
    EXPECT_EQ(record.backColor, RGB(255, 255, 0));
    DestroyWindow(dialog);
}

}  // namespace
