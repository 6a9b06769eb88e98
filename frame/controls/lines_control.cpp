#include "controls/lines_control.h"

#include "platform/automation/bstr.h"
#include "platform/ui/window.h"

namespace frame_controls {
namespace {

// An empty child dialog: the control's window, a control parent of nothing.
const DialogTemplate kControlWindow{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 100, 50, nullptr, 8,
                                    u"MS Sans Serif", {}, {}};

}  // namespace

LinesControl::LinesControl() : CompositeControlBase(kControlWindow, nullptr) {}

HRESULT LinesControl::GetLines(BSTR* lines)
{
    if (lines == nullptr)
        return E_POINTER;
    std::u16string text;
    for (const std::u16string& line : Lines())
        text += line + u"\n";
    *lines = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *lines != nullptr ? S_OK : E_OUTOFMEMORY;
}

void LinesControl::SetExtentFromData(SIZE extent)
{
    SIZEL size{extent.cx, extent.cy};
    SetExtent(DVASPECT_CONTENT, &size);
}

void LinesControl::Changed()
{
    if (Window() != nullptr)
        InvalidateRect(Window(), nullptr, TRUE);
}

}  // namespace frame_controls
