// The status bar "FdtDisplay.FdtStatusBarCtrl": two state panes, each showing one of four
// pictures, and text panes with a text and a width.
#include <cstdio>
#include <map>
#include <string>

#include "controls/lines_control.h"
#include "controls/outside_controls.h"
#include "interfaces/IStatusBar.h"

namespace frame_controls {
namespace {

constexpr LONG kStatePanes = 0x3;
constexpr LONG kTextPanes = 0x30000;

std::u16string Number(LONG value, bool hex = false)
{
    char text[16];
    std::snprintf(text, sizeof(text), hex ? "0x%X" : "%d", static_cast<int>(value));
    const std::string narrow(text);
    return std::u16string(narrow.begin(), narrow.end());
}

class StatusBar : public LinesControl, public DispatchImpl<IStatusBar> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static const auto map = JoinInterfaceMaps(
            std::array{InterfaceEntry<StatusBar, IStatusBar>(), InterfaceEntry<StatusBar, IDispatch, IStatusBar>()},
            LinesControlEntries<StatusBar>());
        return map;
    }

    HRESULT SetPanes(LONG panes) override
    {
        if ((panes & ~(kStatePanes | kTextPanes)) != 0)
            return E_INVALIDARG;
        panes_.clear();
        for (LONG pane : {1, 2, 0x10000, 0x20000})
            if ((panes & pane) != 0)
                panes_[pane];
        Changed();
        return S_OK;
    }
    HRESULT SetPaneWidth(LONG pane, LONG, LONG width) override
    {
        Pane* found = TextPane(pane);
        if (found == nullptr || width < 0)
            return E_INVALIDARG;
        found->width = width;
        Changed();
        return S_OK;
    }
    HRESULT SetPaneText(LONG pane, BSTR text) override
    {
        Pane* found = TextPane(pane);
        if (found == nullptr)
            return E_INVALIDARG;
        found->text = text != nullptr ? text : u"";
        Changed();
        return S_OK;
    }
    HRESULT SetPaneState(LONG pane, LONG state) override
    {
        const auto it = panes_.find(pane);
        if (it == panes_.end() || (pane & kStatePanes) == 0 || state < 1 || state > 4)
            return E_INVALIDARG;
        it->second.state = state;
        Changed();
        return S_OK;
    }

protected:
    const CLSID& ClassId() const override { return CLSID_FdtStatusBarCtrl; }
    std::vector<std::u16string> Lines() const override
    {
        std::vector<std::u16string> lines;
        for (const auto& [pane, shown] : panes_) {
            if ((pane & kStatePanes) != 0)
                lines.push_back(u"state pane " + Number(pane) + u": picture " + Number(shown.state));
            else
                lines.push_back(u"text pane " + Number(pane, true) + u": \"" + shown.text + u"\"" +
                                (shown.width != 0 ? u", " + Number(shown.width) + u" pixels" : u""));
        }
        return lines;
    }

private:
    struct Pane {
        LONG state = 0;
        std::u16string text;
        LONG width = 0;
    };
    Pane* TextPane(LONG pane)
    {
        const auto it = panes_.find(pane);
        return it != panes_.end() && (pane & kTextPanes) != 0 ? &it->second : nullptr;
    }

    std::map<LONG, Pane> panes_;
};

}  // namespace

HRESULT CreateStatusBar(REFIID riid, void** object) { return ComObject<StatusBar>::CreateInstance(riid, object); }

}  // namespace frame_controls
