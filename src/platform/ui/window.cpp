/*
 * Keeps a process-wide table of windows and window classes behind one mutex, and implements the
 * window API on top of it: class registration, creation and destruction, message sending by direct
 * procedure calls, window longs, properties, text and tree navigation. Create builds a Window
 * record, gives it the next handle, links it into its parent's children, the top-level list or an
 * owner's popups, and then sends the creation, size and move messages. DestroyTree undoes this in
 * a fixed order: owned popups, WM_DESTROY, children, WM_NCDESTROY, timer and queue cleanup,
 * unlinking, and finally removal from the table. Anything that changes a window or calls its
 * procedure goes through FindOwn, which only sees windows of the calling thread; pure reads go
 * through Find, which sees every thread's windows. Top-level order, classes and registered
 * messages are changed under the table lock, while the children and popup lists in each Window
 * record are changed without it.
 */
#include <algorithm>
#include <utility>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "platform/automation/code_page.h"
#include "platform/system/function_boundary.h"
#include "platform/system/handles.h"
#include "platform/system/kernel.h"
#include "platform/system/threads.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

// Error codes handed to SetLastError when a class lookup fails, when a class name is registered
// twice, and when a WS_CHILD window is given no parent.
constexpr LONG ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr LONG ERROR_TLW_WITH_WSCHILD = 1406;

// The shared state for every function here. The lock covers the maps and vectors below, but not
// the lists held inside Window records.
struct WindowTable {
    std::mutex lock;
    // Keyed by handle value. The shared_ptr keeps a record alive for any caller still holding it
    // after DestroyTree erases its entry.
    std::map<std::uintptr_t, std::shared_ptr<Window>> windows;
    // Handle counter that grows by 2 for each window (0x20010, 0x20012, ...). Values are never
    // reused and are never zero.
    std::uintptr_t next = 0x20010;
    std::vector<HWND> topLevel;  // z-order, the top first
    std::map<std::u16string, std::shared_ptr<const WindowClass>> classes;  // by lower-case name
    // Maps each lower-cased message name to its number. nextMessage goes up by one for each new
    // name.
    std::map<std::u16string, UINT> registeredMessages;
    UINT nextMessage = 0xC000;
};

WindowTable& Table()
{
    // Built on first use, which is thread-safe for a function-local static, and never deleted, so
    // it stays usable while static destructors run.
    static auto* table = new WindowTable;
    return *table;
}

std::u16string Lower(std::u16string_view text)
{
    // Only ASCII A-Z is folded ("Edit" becomes "edit"). Every other character compares as it
    // stands.
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// Returns the shared_ptr rather than a raw pointer, so the class stays valid even if
// UnregisterClassW erases it right after.
std::shared_ptr<const WindowClass> FindClass(std::u16string_view name)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.classes.find(Lower(name));
    return it != table.classes.end() ? it->second : nullptr;
}

// Removes a window from its parent's children or from the top-level list.
void Unlink(Window& window)
{
    // Child lists belong to the parent's record and are changed without the table lock.
    if (window.parent != nullptr) {
        if (const auto parent = Find(window.parent))
            std::erase(parent->children, window.handle);
    } else {
        // The lock is taken only in this branch because Find locks the same non-recursive mutex,
        // and calling it while holding the guard would deadlock.
        auto& table = Table();
        std::lock_guard guard(table.lock);
        std::erase(table.topLevel, window.handle);
    }
}

void DestroyTree(HWND handle);

}  // namespace

std::shared_ptr<Window> Find(HWND window)
{
    // Null is answered without touching the table.
    if (window == nullptr)
        return nullptr;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it != table.windows.end() ? it->second : nullptr;
}

std::shared_ptr<Window> FindOwn(HWND window)
{
    // Used by every path that changes a window or calls its procedure. Windows of other threads
    // look absent here.
    auto found = Find(window);
    return found && found->thread == GetCurrentThreadId() ? found : nullptr;
}

// Unlike RegisterClassExW, this overwrites any class of the same name. The system flag stops
// UnregisterClassW from removing the entry.
void RegisterSystemClass(const char16_t* name, WNDPROC proc, int windowExtra)
{
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->proc = proc;
    windowClass->windowExtra = windowExtra;
    windowClass->system = true;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    table.classes[Lower(name)] = std::move(windowClass);
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // The size check comes first, so strings of different lengths are never copied.
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// A window with no class reports an empty name.
std::u16string ClassNameOf(const Window& window) { return window.windowClass ? window.windowClass->name : u""; }

bool IsClass(HWND handle, std::u16string_view className)
{
    const auto window = Find(handle);
    return window && EqualsIgnoringCase(ClassNameOf(*window), className);
}

std::u16string TextOf(HWND handle)
{
    const auto window = Find(handle);
    return window ? window->text : std::u16string();
}

void StoreText(HWND handle, std::u16string text)
{
    // Writes the text directly, without sending WM_SETTEXT, and only for windows of the calling
    // thread.
    if (const auto window = FindOwn(handle))
        window->text = std::move(text);
}

void NotifyParent(HWND control, WORD code)
{
    const auto window = FindOwn(control);
    if (!window || window->parent == nullptr)
        return;
    // The id goes in the low word and the code in the high word, so id 1001 with code 0x0300 gives
    // wParam 0x030003E9. Ids wider than 16 bits are truncated.
    SendMessageW(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
                 reinterpret_cast<LPARAM>(control));
}

// Fills the common header so callers only fill the fields of a larger notification struct. Returns
// the parent's answer, or 0 for a top-level window or one owned by another thread.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header)
{
    const auto window = FindOwn(control);
    if (!window || window->parent == nullptr)
        return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(window->id);
    header->code = code;
    return SendMessageW(window->parent, WM_NOTIFY, static_cast<WPARAM>(window->id), reinterpret_cast<LPARAM>(header));
}

// For notification codes that carry no data beyond the header.
LRESULT NotifyParentCode(HWND control, UINT code)
{
    NMHDR header{};
    return NotifyParent(control, code, &header);
}

// A null string gives an empty result. ANSI text is converted through AnsiToWide.
std::u16string WideOf(LPCSTR text) { return text != nullptr ? AnsiToWide(text) : std::u16string(); }
std::u16string WideOf(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }


namespace {

void DestroyTree(HWND handle)
{
    const auto window = FindOwn(handle);
    // The destroying flag makes a second entry a no-op, for example DestroyWindow called from a
    // handler of WM_DESTROY.
    if (!window || window->destroying)
        return;
    window->destroying = true;
    // The lists are walked in place, not copied: a tree that stopped part way for want of memory
    // would stay behind, marked as going and never destroyed. Owned popups go first (tooltips of
    // a control, for example); the list of a window that goes only grows meanwhile.
    for (std::size_t i = 0; i < window->ownedPopups.size(); ++i)
        DestroyTree(window->ownedPopups[i]);
    ForgetWindow(handle);
    // WM_DESTROY is sent while the children still exist, so the handler can still reach them.
    SendMessageW(handle, WM_DESTROY, 0, 0);
    // Each child that goes takes itself out of the list; one that cannot go from here (another
    // thread's, or going already) stays and is passed over.
    for (;;) {
        // The scan restarts after each destruction because DestroyTree(next) erases next from this
        // vector, which invalidates any iterator.
        HWND next = nullptr;
        for (HWND child : window->children)
            if (const auto found = FindOwn(child); found && !found->destroying) {
                next = child;
                break;
            }
        if (next == nullptr)
            break;
        DestroyTree(next);
    }
    // WM_NCDESTROY is the last message, sent after every child that could go has gone.
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    // Timers and queued messages are dropped after the last message, so nothing arrives later for
    // a handle that is leaving the table.
    platform_kernel::KillWindowTimers(handle);
    platform_kernel::DiscardPostedMessages(handle);
    Unlink(*window);
    // An owner that goes itself drops its whole list at once.
    if (window->owner != nullptr)
        if (const auto owner = Find(window->owner); owner && !owner->destroying)
            std::erase(owner->ownedPopups, handle);
    // The entry is erased last so that children being destroyed can still Find this record in
    // their own Unlink. The local shared_ptr keeps the record alive until return.
    auto& table = Table();
    std::lock_guard guard(table.lock);
    table.windows.erase(reinterpret_cast<std::uintptr_t>(handle));
}

HWND Create(DWORD exStyle, std::u16string_view className, const std::u16string& name, DWORD style, int x, int y,
            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    InstallWindowLayer();
    // A thread that makes a window has a message queue from then on.
    platform_kernel::EnsureCurrentThreadQueue();
    // The class is looked up before anything is allocated, so an unknown class leaves no trace.
    const auto windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
        return nullptr;
    }
    // A message-only parent becomes no parent, so such a window is kept as an unowned top-level
    // window. With WS_CHILD it is refused below.
    if (parent == HWND_MESSAGE)
        parent = nullptr;
    std::shared_ptr<Window> parentWindow;
    // The parent may belong to any thread. It only has to exist.
    if (parent != nullptr) {
        parentWindow = Find(parent);
        if (!parentWindow) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
            return nullptr;
        }
    } else if ((style & WS_CHILD) != 0) {
        SetLastError(static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
        return nullptr;
    }
    auto window = std::make_shared<Window>();
    window->thread = GetCurrentThreadId();
    window->windowClass = windowClass;
    window->proc = windowClass->proc;
    window->style = style;
    window->exStyle = exStyle;
    // WS_CHILD decides the role of the parent argument. For a child it is the parent and menu is
    // the id; otherwise it is the owner and the id is 0.
    const bool child = (style & WS_CHILD) != 0;
    window->parent = child ? parent : nullptr;
    window->owner = child ? nullptr : parent;
    window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->instance = instance;
    window->text = name;
    // CW_USEDEFAULT becomes 0 and negative sizes become 0, so x=CW_USEDEFAULT with width=-5 gives
    // left=right=0.
    auto fix = [](int value) { return value == CW_USEDEFAULT ? 0 : value; };
    x = fix(x);
    y = fix(y);
    width = std::max(0, fix(width));
    height = std::max(0, fix(height));
    window->rect = RECT{x, y, x + width, y + height};
    // Extra bytes start zeroed. A negative cbWndExtra gives none.
    window->extra.assign(static_cast<std::size_t>(std::max(0, windowClass->windowExtra)), 0);
    // Stays null until the window is in the table, so the catch block only destroys a window that
    // was actually entered.
    HWND handle = nullptr;
    try {
        {
            // The handle is taken and registered under one lock, so two threads never receive the
            // same value. New top-level windows go to the front of the z-order.
            auto& table = Table();
            std::lock_guard guard(table.lock);
            const auto next = reinterpret_cast<HWND>(table.next);
            window->handle = next;
            table.windows.emplace(reinterpret_cast<std::uintptr_t>(next), window);
            handle = next;
            table.next += 2;
            if (!child)
                table.topLevel.insert(table.topLevel.begin(), handle);
        }
        // A new child goes to the front, so GW_CHILD returns the newest child. Owned popups are
        // appended.
        if (child)
            parentWindow->children.insert(parentWindow->children.begin(), handle);
        else if (parentWindow)
            parentWindow->ownedPopups.push_back(handle);

        // The name and class pointers refer to the window's and the class's own strings, which
        // stay valid during both messages. hwndParent is the argument after the HWND_MESSAGE
        // mapping.
        CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                             window->text.c_str(), windowClass->name.c_str(), exStyle};
        // A FALSE from WM_NCCREATE skips WM_CREATE. Either refusal tears down everything built so
        // far.
        if (SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE ||
            SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
            DestroyTree(handle);
            return nullptr;
        }
        // A handler may have destroyed the window during creation. The caller then gets null.
        if (!IsWindow(handle))
            return nullptr;
        RECT client{};
        GetClientRect(handle, &client);
        // The client size and the adjusted x and y are sent as 16-bit words.
        SendMessageW(handle, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
        SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        return IsWindow(handle) ? handle : nullptr;
    } catch (const std::bad_alloc&) {
        // A window that could not be made whole is no window: it goes, as a failed WM_CREATE
        // makes it go, and nobody is handed it.
        if (handle != nullptr)
            DestroyTree(handle);
        throw;
    }
}

}  // namespace
}  // namespace platform_ui

using namespace platform_ui;

// Rejects a missing struct, name or procedure, and class names given in atom form.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName)) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return 0;
    }
    InstallWindowLayer();
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->proc = windowClass->lpfnWndProc;
    entry->style = windowClass->style;
    entry->windowExtra = windowClass->cbWndExtra;
    entry->instance = windowClass->hInstance;
    entry->background = windowClass->hbrBackground;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    // The duplicate check and the insert happen under one lock, so two registrations of the same
    // name cannot both succeed.
    const std::u16string key = Lower(entry->name);
    if (table.classes.count(key) != 0) {
        SetLastError(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
        return 0;
    }
    table.classes.emplace(key, std::move(entry));
    // The value is 0xC000 plus the number of classes now held, system ones included; 0xC005 when
    // five exist. Nothing in this file looks classes up by this value.
    return static_cast<ATOM>(0xC000 + table.classes.size());
}

// A null argument returns 0 without setting an error. Otherwise the fields are copied into the
// extended form with no small icon.
ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (windowClass == nullptr)
        return 0;
    const WNDCLASSEXW extended{sizeof(WNDCLASSEXW), windowClass->style, windowClass->lpfnWndProc,
                               windowClass->cbClsExtra, windowClass->cbWndExtra, windowClass->hInstance,
                               windowClass->hIcon, windowClass->hCursor, windowClass->hbrBackground,
                               windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExW(&extended);
}

// The instance is ignored and system classes stay. Existing windows keep their own shared_ptr to
// the erased class.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (className == nullptr || IS_INTRESOURCE(className))
        return FALSE;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.classes.find(Lower(className));
    if (it == table.classes.end() || it->second->system)
        return FALSE;
    table.classes.erase(it);
    return TRUE;
}

// Fields that are not stored (class extra, icons, cursor, menu) come back as 0 or null.
// lpszClassName points at the caller's string.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* windowClass)
{
    if (className == nullptr || windowClass == nullptr || IS_INTRESOURCE(className))
        return FALSE;
    InstallWindowLayer();
    const auto entry = FindClass(className);
    if (!entry)
        return FALSE;
    *windowClass = WNDCLASSEXW{sizeof(WNDCLASSEXW), entry->style, entry->proc, 0, entry->windowExtra,
                               entry->instance, nullptr, nullptr, entry->background, nullptr, className, nullptr};
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount)
{
    const auto found = Find(window);
    return found ? CopyOut(ClassNameOf(*found), className, maxCount) : 0;
}

int GetClassNameA(HWND window, LPSTR className, int maxCount)
{
    const auto found = Find(window);
    // The name is converted to ANSI before copying, so the count is in ANSI units.
    return found ? CopyOut(WideToAnsi(ClassNameOf(*found)), className, maxCount) : 0;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return LastErrorBoundary<HWND>(nullptr, [&]() -> HWND {
        // Atom-form class names are refused here, since classes are only looked up by name.
        if (className == nullptr || IS_INTRESOURCE(className))
            return nullptr;
        return Create(exStyle, className, WideOf(windowName), style, x, y, width, height, parent, menu, instance, param);
    });
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return LastErrorBoundary<HWND>(nullptr, [&]() -> HWND {
        if (className == nullptr || IS_INTRESOURCE(className))
            return nullptr;
        return Create(exStyle, WideOf(className), WideOf(windowName), style, x, y, width, height, parent, menu, instance,
                      param);
    });
}

// Fails for another thread's window and for one already being destroyed, so a nested call during
// WM_DESTROY returns FALSE.
BOOL DestroyWindow(HWND window)
{
    const auto found = FindOwn(window);
    if (!found || found->destroying)
        return FALSE;
    DestroyTree(window);
    return TRUE;
}

// Sees windows of every thread.
BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is called on the calling thread. A window of another thread gets 0 and its
    // procedure is not called.
    const auto found = FindOwn(window);
    if (!found || found->proc == nullptr)
        return 0;
    // The local found keeps the record alive even if the procedure destroys the window during the
    // call.
    const WNDPROC proc = found->proc;
    return proc(window, message, wParam, lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    // A null or empty name gives 0.
    if (name == nullptr || *name == 0)
        return 0;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    // emplace keeps the existing number for a known name, and the counter only moves on a real
    // insert: "A" gets 0xC000, "b" gets 0xC001, and "a" again gets 0xC000.
    const auto [it, added] = table.registeredMessages.emplace(Lower(name), table.nextMessage);
    if (added)
        ++table.nextMessage;
    return it->second;
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (name == nullptr)
        return 0;
    return RegisterWindowMessageW(WideOf(name).c_str());
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default handling only runs for windows of the calling thread. Any other handle gets 0.
    const auto found = FindOwn(window);
    if (!found)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        // A null lParam sets empty text.
        found->text = WideOf(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyOut(found->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(found->text.size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // A child offers the message to its parent first and reports TRUE if the parent handled
        // it.
        if ((found->style & WS_CHILD) != 0 && found->parent != nullptr &&
            SendMessageW(found->parent, WM_SETCURSOR, wParam, lParam) != 0)
            return TRUE;
        return FALSE;
    case WM_MOUSEACTIVATE:
        if ((found->style & WS_CHILD) != 0 && found->parent != nullptr) {
            // A nonzero answer from the parent wins. Otherwise the window asks to be activated.
            const LRESULT answer = SendMessageW(found->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (answer != 0)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_HELP:
        // Help requests bubble up through parents. A top-level window ends the chain with TRUE.
        if ((found->style & WS_CHILD) != 0 && found->parent != nullptr)
            return SendMessageW(found->parent, WM_HELP, wParam, lParam);
        return TRUE;
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_NCHITTEST:
        return HTCLIENT;
    // Turns a position change into WM_MOVE with the stored rectangle's corner and WM_SIZE with the
    // client size. Each is skipped when its SWP_NO flag is set.
    case WM_WINDOWPOSCHANGED: {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (position == nullptr)
            return 0;
        RECT client{};
        GetClientRect(window, &client);
        if ((position->flags & SWP_NOMOVE) == 0)
            SendMessageW(window, WM_MOVE, 0,
                         MAKELPARAM(static_cast<WORD>(found->rect.left), static_cast<WORD>(found->rect.top)));
        if ((position->flags & SWP_NOSIZE) == 0)
            SendMessageW(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
        return 0;
    }
    // Edit and list box colours: window text on window background, with the matching system brush
    // returned for painting.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORSCROLLBAR: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    default:
        return 0;
    }
}

namespace {

// The window bytes and fields behind an index of Get/SetWindowLongPtr.
LONG_PTR* LongSlot(Window& window, int index)
{
    // GWLP_ID and GWLP_USERDATA map to record fields. A non-negative index maps to extra bytes
    // only if a whole LONG_PTR fits; with 16 extra bytes and an 8-byte LONG_PTR, index 8 is the
    // last one accepted.
    switch (index) {
    case GWLP_ID: return &window.id;
    case GWLP_USERDATA: return &window.userData;
    default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window.extra.size())
        return nullptr;
    return reinterpret_cast<LONG_PTR*>(window.extra.data() + index);
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    // Reads are allowed for any thread's window.
    const auto found = Find(window);
    if (!found)
        return 0;
    switch (index) {
    // Styles pass through LONG, so a style with the top bit set reads back negative.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(found->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(found->exStyle));
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(found->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(found->instance);
    // Reports the parent if there is one, otherwise the owner.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(found->parent != nullptr ? found->parent : found->owner);
    default: break;
    }
    // memcpy reads the extra bytes whatever their alignment.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= found->extra.size()) {
        LONG_PTR value = 0;
        std::memcpy(&value, found->extra.data() + index, sizeof(value));
        return value;
    }
    const LONG_PTR* slot = LongSlot(*found, index);
    // An unknown index returns 0 and sets no error.
    return slot != nullptr ? *slot : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    // Only windows of the calling thread can be changed.
    const auto found = FindOwn(window);
    if (!found)
        return 0;
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        DWORD& field = index == GWL_STYLE ? found->style : found->exStyle;
        // WM_STYLECHANGING lets the procedure edit styleNew before it is stored. WM_STYLECHANGED
        // then carries the old value and the final one.
        STYLESTRUCT change{field, static_cast<DWORD>(value)};
        SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        const DWORD old = field;
        field = change.styleNew;
        change.styleOld = old;
        SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        return static_cast<LONG_PTR>(static_cast<LONG>(old));
    }
    if (index == GWLP_WNDPROC)
        return reinterpret_cast<LONG_PTR>(std::exchange(found->proc, reinterpret_cast<WNDPROC>(value)));
    if (index == GWLP_HINSTANCE)
        return reinterpret_cast<LONG_PTR>(std::exchange(found->instance, reinterpret_cast<HINSTANCE>(value)));
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= found->extra.size()) {
        LONG_PTR old = 0;
        std::memcpy(&old, found->extra.data() + index, sizeof(old));
        std::memcpy(found->extra.data() + index, &value, sizeof(value));
        return old;
    }
    LONG_PTR* slot = LongSlot(*found, index);
    // Any index not handled above fails with ERROR_INVALID_PARAMETER.
    if (slot == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return 0;
    }
    return std::exchange(*slot, value);
}

// The 32-bit forms truncate to LONG in both directions.
LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    const auto found = FindOwn(window);
    if (!found || name == nullptr)
        return FALSE;
    // Names match without regard to ASCII case and are searched in insertion order. An existing
    // name is overwritten in place; a new one is appended.
    for (auto& [key, value] : found->props)
        if (EqualsIgnoringCase(key, name)) {
            value = data;
            return TRUE;
        }
    found->props.emplace_back(name, data);
    return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name)
{
    // Properties can be read from any thread, but set or removed only on the owning thread.
    const auto found = Find(window);
    if (!found || name == nullptr)
        return nullptr;
    for (const auto& [key, value] : found->props)
        if (EqualsIgnoringCase(key, name))
            return value;
    return nullptr;
}

HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    const auto found = FindOwn(window);
    if (!found || name == nullptr)
        return nullptr;
    for (auto it = found->props.begin(); it != found->props.end(); ++it)
        if (EqualsIgnoringCase(it->first, name)) {
            HANDLE value = it->second;
            found->props.erase(it);
            return value;
        }
    return nullptr;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!FindOwn(window))
        return FALSE;
    // Goes through WM_SETTEXT so a replaced procedure sees the change. The result is the
    // procedure's answer.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (!FindOwn(window))
        return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount)
{
    // The buffer is emptied first, so a failed call still leaves a terminated empty string. A
    // negative maxCount is passed on as 0.
    if (text != nullptr && maxCount > 0)
        text[0] = 0;
    if (!FindOwn(window))
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(std::max(0, maxCount)),
                                         reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND window, LPSTR text, int maxCount)
{
    if (text != nullptr && maxCount > 0)
        text[0] = 0;
    if (!FindOwn(window))
        return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(std::max(0, maxCount)),
                                         reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window)
{
    return FindOwn(window) ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

int GetWindowTextLengthA(HWND window)
{
    return FindOwn(window) ? static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

HWND GetParent(HWND window)
{
    const auto found = Find(window);
    if (!found)
        return nullptr;
    // The WS_CHILD style decides which link is reported. GetAncestor with GA_PARENT reads only the
    // parent link.
    return (found->style & WS_CHILD) != 0 ? found->parent : found->owner;
}

HWND SetParent(HWND child, HWND newParent)
{
    const auto window = FindOwn(child);
    // Refuses a missing new parent, the window itself, and any of its own descendants, any of
    // which would make a cycle. Style and owner are left as they are.
    if (!window || (newParent != nullptr && !Find(newParent)) || newParent == child ||
        (newParent != nullptr && IsChild(child, newParent)))
        return nullptr;
    HWND old = window->parent;
    Unlink(*window);
    window->parent = newParent;
    if (newParent != nullptr) {
        // The window goes to the front of its new parent's children, or to the top of the z-order
        // when it has no parent.
        Find(newParent)->children.insert(Find(newParent)->children.begin(), child);
    } else {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        table.topLevel.insert(table.topLevel.begin(), child);
    }
    // A top-level window returns null here, which is also the failure value.
    return old;
}

HWND GetAncestor(HWND window, UINT flags)
{
    auto found = Find(window);
    if (!found)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return found->parent;
    case GA_ROOT:
    case GA_ROOTOWNER:
        // GA_ROOT climbs the parent links. GA_ROOTOWNER then follows owners for as long as they
        // still exist.
        while (found->parent != nullptr)
            found = Find(found->parent);
        if (flags == GA_ROOTOWNER)
            while (found->owner != nullptr && Find(found->owner))
                found = Find(found->owner);
        return found->handle;
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command)
{
    const auto found = Find(window);
    if (!found)
        return nullptr;
    if (command == GW_CHILD)
        return found->children.empty() ? nullptr : found->children.front();
    if (command == GW_OWNER)
        return found->owner;
    // The siblings are copied so the search below runs without holding any lock.
    std::vector<HWND> siblings;
    if (found->parent != nullptr) {
        if (const auto parent = Find(found->parent))
            siblings = parent->children;
    } else {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        siblings = table.topLevel;
    }
    // Lists hold the newest window first. With children [C, B, A], where A was created first,
    // GW_HWNDNEXT of C is B and GW_HWNDLAST is A.
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end())
        return nullptr;
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 != siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at != siblings.begin() ? *(at - 1) : nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND window)
{
    if (window == nullptr) {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        // The front of the list holds the window most recently created or reparented to top level.
        return table.topLevel.empty() ? nullptr : table.topLevel.front();
    }
    return GetWindow(window, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND window)
{
    auto found = Find(window);
    // The climb stops at the first window without WS_CHILD, so an owned popup never counts as a
    // child of its owner.
    while (found && (found->style & WS_CHILD) != 0 && found->parent != nullptr) {
        if (found->parent == parent)
            return TRUE;
        found = Find(found->parent);
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    const auto found = Find(dialog);
    if (!found)
        return nullptr;
    // Only direct children are searched, and the first match in list order (newest first) wins.
    for (HWND child : found->children)
        if (const auto item = Find(child); item && item->id == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    const auto found = Find(window);
    // A non-child window has no control id and gives 0.
    return found && (found->style & WS_CHILD) != 0 ? static_cast<int>(found->id) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    const auto found = Find(parent);
    if (!found || proc == nullptr)
        return FALSE;
    // The callback may create or destroy windows, so a copy of the list is walked and children
    // gone in the meantime are skipped.
    const std::vector<HWND> children = found->children;
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        if (!proc(child, lParam))
            return FALSE;
        // The recursion returns FALSE both when the callback asked to stop and when the child
        // itself has gone. The extra checks keep a destroyed child from ending the whole walk.
        if (!EnumChildWindows(child, proc, lParam) && IsWindow(child) && GetWindow(child, GW_CHILD) != nullptr)
            return FALSE;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (proc == nullptr)
        return FALSE;
    // Only top-level windows are listed. The snapshot is taken under the lock and the callbacks
    // run without it, since they may call functions that lock the table.
    std::vector<HWND> windows;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        for (HWND handle : table.topLevel) {
            const auto it = table.windows.find(reinterpret_cast<std::uintptr_t>(handle));
            if (it != table.windows.end() && it->second->thread == threadId)
                windows.push_back(handle);
        }
    }
    for (HWND handle : windows)
        if (IsWindow(handle) && !proc(handle, lParam))
            return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    const auto found = Find(window);
    if (processId != nullptr)
        *processId = found ? 1 : 0;
    return found ? found->thread : 0;
}

namespace platform_ui {

std::vector<HWND> TopLevelWindows()
{
    // Returns a copy in z-order, top first, so callers never hold the table lock.
    auto& table = Table();
    std::lock_guard guard(table.lock);
    return table.topLevel;
}

}  // namespace platform_ui
