#include "lib/user_interface_demo.h"

#include <sstream>
#include <vector>

#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterControl.h"
#include "interfaces/IStatusBar.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "lib/frame_window.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

constexpr char16_t kGridClassId[] = u"{5231CC7E-9011-43D0-9A7D-530B3564A164}";

// The grid's initialisation data as the information pages' dialogs hold it: its extent of
// 13494 x 7514 in units of 0.01 mm.
constexpr BYTE kGridData[] = {0, 0, 0, 0, 0x10, 0x07, 0, 0, 0xB6, 0x34, 0, 0, 0x5A, 0x1D, 0, 0};

HWND HostWindow(HWND parent, const char16_t* control, std::span<const BYTE> data, int id, int y, int height)
{
    ActiveXCreationData creation{data};
    return CreateWindowExW(0, AXWIN_CLASS, control, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, y, 600, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, &creation);
}

template <class Interface>
ComPtr<Interface> HostedControl(HWND host)
{
    ComPtr<IUnknown> control;
    ComPtr<Interface> typed;
    if (SUCCEEDED(AtlAxGetControl(host, control.GetAddressOf())))
        control.As(&typed);
    return typed;
}

// The DTM's value of a parameter, or an empty value.
ScopedVariant DtmValue(IUnknown* dtm, ULONG id)
{
    ScopedVariant value;
    ComPtr<IParameterAccess> access;
    if (dtm != nullptr && SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()))))
        access->GetParameterValue(ScopedVariant(id).Get(), value.Receive());
    return value;
}

}  // namespace

bool ShowUserInterfaceHost(DemoContext&)
{
    const HRESULT registered = RegisterOutsideControls();
    DemoLine("  the frame installs its outside controls (DllRegisterServer): " + HresultText(registered));
    if (FAILED(registered))
        return false;
    FrameWindow host;

    HWND statusHost = HostWindow(host.Window(), kStatusBarProgId, {}, 1, 500, 24);
    ComPtr<IStatusBar> statusBar = HostedControl<IStatusBar>(statusHost);
    DemoLine(std::string("  a host window made FdtDisplay.FdtStatusBarCtrl from its ProgID: ") +
             (statusBar ? "IStatusBar answers" : "NOT CREATED"));
    if (statusBar) {
        statusBar->SetPanes(1 | 2 | 0x20000);
        statusBar->SetPaneWidth(0x20000, 0, 80);
        statusBar->SetPaneText(0x20000, ScopedBstr(u"Norvel").Get());
        statusBar->SetPaneState(1, 4);
        statusBar->SetPaneState(2, 1);
    }

    HWND gridHost = HostWindow(host.Window(), kGridClassId, kGridData, 6005, 0, 480);
    ComPtr<IParameterControl> grid = HostedControl<IParameterControl>(gridHost);
    DemoLine(std::string("  a host window made the information pages' grid from its class id and its 16 bytes of "
                         "initialisation data: ") +
             (grid ? "IParameterControl answers" : "NOT CREATED"));
    if (grid) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        // A DTM of its own gives the grid its values (the grid never writes to it).
        ComPtr<IUnknown> dtm;
        CLSID clsid{};
        if (SUCCEEDED(CLSIDFromProgID(kDtmProgId, &clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(dtm.GetAddressOf()));
        grid->SetDtm(dtm.Get(), &ok);
        const struct {
            ULONG id;
            const char16_t* label;
            const char16_t* format;
        } lines[] = {{342, u"Manufacturer", u""}, {378, u"PROFIBUS Ident Number", u""}};
        for (const auto& line : lines) {
            grid->AddParameter(static_cast<LONG>(line.id), ScopedBstr(line.label).Get(), ScopedBstr(line.format).Get(), &ok);
            grid->SetValue(static_cast<LONG>(line.id), DtmValue(dtm.Get(), line.id).Get());
        }
    }

    Paint(host.Window());
    const std::string tree = RenderWindowTree(host.Window());
    DemoLine("  what the frame window shows:");
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
        DemoLine("    " + line);
    statusBar = nullptr;
    grid = nullptr;
    DestroyWindow(statusHost);
    DestroyWindow(gridHost);
    return tree.find("FdtDisplay.FdtStatusBarCtrl") != std::string::npos &&
           tree.find(WideToUtf8(kGridClassId)) != std::string::npos && tree.find("Manufacturer =") != std::string::npos &&
           tree.find("\"Norvel\", 80 pixels") != std::string::npos;
}

}  // namespace frame
