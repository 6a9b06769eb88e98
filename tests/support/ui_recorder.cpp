#include "support/ui_recorder.h"

#include <algorithm>

#include "platform/system/messages.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/keyboard.h"

namespace k7140::test {
namespace {

constexpr char16_t kParentClass[] = u"K7140TestRecorder";
constexpr char16_t kRecorderProperty[] = u"K7140TestRecorder";

UiRecorder* RecorderOf(HWND window) { return static_cast<UiRecorder*>(GetPropW(window, kRecorderProperty)); }

}  // namespace

UiRecorder::UiRecorder()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &UiRecorder::ParentProc;
    windowClass.lpszClassName = kParentClass;
    RegisterClassW(&windowClass);  // fails harmlessly when registered before
    parent_ = CreateWindowExW(0, kParentClass, u"recorder", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    SetPropW(parent_, kRecorderProperty, this);
}

UiRecorder::~UiRecorder()
{
    for (const auto& [window, proc] : watched_)
        if (IsWindow(window)) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
            RemovePropW(window, kRecorderProperty);
        }
    DestroyWindow(parent_);
    DispatchPending();
}

void UiRecorder::Watch(HWND window)
{
    SetPropW(window, kRecorderProperty, this);
    watched_[window] =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiRecorder::WatchProc)));
}

std::vector<WindowEvent> UiRecorder::Events(std::initializer_list<UINT> messages) const
{
    if (messages.size() == 0)
        return events_;
    std::vector<WindowEvent> chosen;
    for (const WindowEvent& event : events_)
        if (std::find(messages.begin(), messages.end(), event.message) != messages.end())
            chosen.push_back(event);
    return chosen;
}

void UiRecorder::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowEvent event{window, message, 0, 0, nullptr, -1, 0, 0, 0};
    switch (message) {
    case WM_COMMAND:
        event.id = LOWORD(static_cast<DWORD>(wParam));
        event.code = HIWORD(static_cast<DWORD>(wParam));
        event.control = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        event.id = static_cast<int>(header->idFrom);
        event.code = header->code;
        event.control = header->hwndFrom;
        if (header->code == LVN_ITEMCHANGED || header->code == LVN_ITEMCHANGING) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            event.item = change->iItem;
            event.oldState = change->uOldState;
            event.newState = change->uNewState;
        }
        if (header->code == TVN_SELCHANGING || header->code == TVN_SELCHANGED)
            event.treeItem = reinterpret_cast<LPARAM>(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        event.code = LOWORD(static_cast<DWORD>(wParam));
        event.control = reinterpret_cast<HWND>(lParam);
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORDLG:
        event.control = reinterpret_cast<HWND>(lParam);
        break;
    default:
        break;
    }
    events_.push_back(event);
}

LRESULT UiRecorder::ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UiRecorder* recorder = RecorderOf(window);
    if (recorder != nullptr && message != WM_NCDESTROY) {
        recorder->Record(window, message, wParam, lParam);
        if (message == WM_NOTIFY) {
            const auto it = recorder->notifyAnswers_.find(reinterpret_cast<const NMHDR*>(lParam)->code);
            return it != recorder->notifyAnswers_.end() ? it->second : 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT UiRecorder::WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UiRecorder* recorder = RecorderOf(window);
    if (recorder == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    recorder->Record(window, message, wParam, lParam);
    const WNDPROC proc = recorder->watched_[window];
    return CallWindowProcW(proc, window, message, wParam, lParam);
}

void DispatchPending()
{
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void PressKey(BYTE key, std::initializer_list<BYTE> held)
{
    KeyStroke(key, held);
    DispatchPending();
}

void TypeText(const std::string& text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            PressKey(static_cast<BYTE>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'Z')
            PressKey(static_cast<BYTE>(c), {VK_SHIFT});
        else if (c >= '0' && c <= '9')
            PressKey(static_cast<BYTE>(c));
        else if (c == ' ')
            PressKey(VK_SPACE);
        else if (c == '.')
            PressKey(VK_OEM_PERIOD);
        else if (c == '-')
            PressKey(VK_OEM_MINUS);
        else if (c == ',')
            PressKey(VK_OEM_COMMA);
    }
}

void ClickAt(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    SetCursorPos(client.x, client.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    DispatchPending();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    DispatchPending();
}

void Click(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    ClickAt(window, POINT{client.right / 2, client.bottom / 2});
}

}  // namespace k7140::test
