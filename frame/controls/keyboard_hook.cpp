// The keyboard hook: while started, a message hook of its thread offers each keyboard
// message and WM_TIMER the thread takes from its queue to the advised IKeyboardHookEvents
// sinks; a sink's S_OK consumes the message (it becomes WM_NULL).
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "controls/outside_controls.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IKeyboardHookEvents.h"
#include "platform/com/com_object.h"
#include "platform/ui/connection_point.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_messages.h"

namespace frame_controls {
namespace {

class KeyboardHook;

// The hooks running on this thread share one message hook (its procedure has no object of
// its own): each running hook is offered the message in turn.
struct RunningHooks {
    HHOOK hook = nullptr;
    std::vector<KeyboardHook*> running;
};

// Kept per thread in a table of the module rather than in thread-local storage: the frame
// loads and unloads this module at run time, and the thread-local block of an unloaded module
// is left behind in the sanitizers' records of each thread.
RunningHooks& HooksOfThisThread()
{
    static std::mutex mutex;
    static std::map<std::thread::id, RunningHooks> hooks;
    std::lock_guard<std::mutex> guard(mutex);
    return hooks[std::this_thread::get_id()];
}

class KeyboardHook : public ComObjectRoot,
                     public DispatchImpl<IKeyboardHook>,
                     public IConnectionPointContainer,
                     public IConnectionPoint {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<KeyboardHook, IKeyboardHook>(),
            InterfaceEntry<KeyboardHook, IDispatch, IKeyboardHook>(),
            InterfaceEntry<KeyboardHook, IConnectionPointContainer>(),
            InterfaceEntry<KeyboardHook, IConnectionPoint>(),
        };
        return map;
    }

    void FinalRelease()
    {
        Stop();
        sinks_.Clear();
    }

    HRESULT Start() override
    {
        auto& hooks = HooksOfThisThread();
        if (std::find(hooks.running.begin(), hooks.running.end(), this) != hooks.running.end())
            return S_OK;
        if (hooks.hook == nullptr) {
            hooks.hook = SetWindowsHookExW(WH_GETMESSAGE, &KeyboardHook::MessageHook, nullptr, 0);
            if (hooks.hook == nullptr)
                return E_FAIL;
        }
        hooks.running.push_back(this);
        return S_OK;
    }
    HRESULT Stop() override
    {
        auto& hooks = HooksOfThisThread();
        const auto before = hooks.running.size();
        std::erase(hooks.running, this);
        if (hooks.running.size() != before && hooks.running.empty()) {
            UnhookWindowsHookEx(hooks.hook);
            hooks.hook = nullptr;
        }
        return S_OK;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        if (point == nullptr)
            return E_POINTER;
        *point = nullptr;
        if (iid != IID_IKeyboardHookEvents)
            return CONNECT_E_NOCONNECTION;
        *point = this;
        (*point)->AddRef();
        return S_OK;
    }

    HRESULT GetConnectionInterface(IID* iid) override
    {
        if (iid == nullptr)
            return E_POINTER;
        *iid = IID_IKeyboardHookEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        if (container == nullptr)
            return E_POINTER;
        *container = this;
        (*container)->AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return sinks_.Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return sinks_.Unadvise(cookie); }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    static LRESULT CALLBACK MessageHook(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        RunningHooks& hooks = HooksOfThisThread();
        HHOOK own = hooks.hook;
        if (code == HC_ACTION && msg != nullptr)
            for (KeyboardHook* hook : std::vector<KeyboardHook*>(hooks.running)) {
                // A hook stopped (or released) by an earlier sink is offered nothing.
                const auto& running = hooks.running;
                if (msg->message == WM_NULL || std::find(running.begin(), running.end(), hook) == running.end())
                    continue;
                ComPtr<IKeyboardHook> keep(hook);
                hook->Offer(msg);
            }
        return CallNextHookEx(own, code, wParam, lParam);
    }

    void Offer(MSG* msg)
    {
        const bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
        if (!keyboard && msg->message != WM_TIMER)
            return;
        for (const ComPtr<IKeyboardHookEvents>& sink : sinks_.Sinks())
            if (sink->OnKeyMessage(msg) == S_OK) {
                msg->message = WM_NULL;
                return;
            }
    }

    ConnectionSinks<IKeyboardHookEvents> sinks_;
};

}  // namespace

HRESULT CreateKeyboardHook(REFIID riid, void** object)
{
    return ComObject<KeyboardHook>::CreateInstance(riid, object);
}

}  // namespace frame_controls
