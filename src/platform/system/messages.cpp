#include "platform/system/messages.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/system/function_boundary.h"
#include "platform/system/kernel.h"
#include "platform/system/threads.h"

namespace platform_kernel {
namespace {

// Posted messages beyond this many are refused, as a full queue refuses them.
constexpr std::size_t kQueueLimit = 10000;

struct Timer {
    HWND window;
    UINT_PTR id;
    std::chrono::milliseconds period;
    Clock::time_point due;
    TIMERPROC proc;
};

struct MessageQueue {
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    bool newInput = false;  // something arrived since the owner last looked at its queue
    std::shared_ptr<Waiter> owner;  // the owning thread's waiter, woken by what is posted
};

// All queues, by thread id; guarded by Lock().
std::unordered_map<DWORD, MessageQueue>& Queues()
{
    static auto* queues = new std::unordered_map<DWORD, MessageQueue>;
    return *queues;
}

std::atomic<const WindowLayerHooks*> g_windowLayer{nullptr};
std::atomic<UINT_PTR> g_nextTimerId{1};

std::map<UINT, ThreadMessageHandler>& Handlers()
{
    static auto* handlers = new std::map<UINT, ThreadMessageHandler>;
    return *handlers;
}

MessageQueue& CurrentQueueLocked()
{
    const DWORD id = GetCurrentThreadId();
    auto& queues = Queues();
    if (const auto it = queues.find(id); it != queues.end())
        return it->second;
    // The waiter first (a thread's first one is made here): a queue is listed only with the
    // owner that what is posted to it wakes.
    std::shared_ptr<Waiter> owner = CurrentWaiter();
    MessageQueue& queue = queues[id];
    queue.owner = std::move(owner);
    RemoveQueueWhenThreadEnds(id);
    return queue;
}

// The calling thread's queue, or null where it has none yet; makes none (allocates nothing).
MessageQueue* ExistingQueueLocked()
{
    auto& queues = Queues();
    const auto it = queues.find(GetCurrentThreadId());
    return it != queues.end() ? &it->second : nullptr;
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    // A window filter of -1 asks for thread messages only.
    if (window == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) {
        if (msg.hwnd != nullptr)
            return false;
    } else if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    if (msg.message == WM_QUIT || (filterMin == 0 && filterMax == 0))
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

bool PostLocked(DWORD threadId, const MSG& msg, bool toFront = false)
{
    auto& queues = Queues();
    const auto it = queues.find(threadId);
    if (it == queues.end()) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
        return false;
    }
    if (it->second.posted.size() >= kQueueLimit) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
        return false;
    }
    if (toFront)
        it->second.posted.push_front(msg);
    else
        it->second.posted.push_back(msg);
    it->second.newInput = true;
    it->second.owner->WakeFor(kWakeOnPosted);
    return true;
}

BOOL Post(DWORD threadId, const MSG& msg, bool toFront = false)
{
    return LastErrorBoundary<BOOL>(FALSE, [&]() -> BOOL {
        std::lock_guard guard(Lock());
        return PostLocked(threadId, msg, toFront) ? TRUE : FALSE;
    });
}

// Finds the next message for the filter, with Lock() held; false when there is none.
bool TakeLocked(MessageQueue& queue, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    queue.newInput = false;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            *msg = *it;
            if (remove)
                queue.posted.erase(it);
            return true;
        }
    }
    // WM_QUIT is a thread message: a filter for one window never sees it.
    const bool threadMessages = window == nullptr || window == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    if (queue.quitPending && threadMessages) {
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if (remove)
            queue.quitPending = false;
        return true;
    }
    const auto now = Clock::now();
    for (Timer& timer : queue.timers) {
        MSG tick = MakeMessage(timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc));
        if (timer.due <= now && Matches(tick, window, filterMin, filterMax)) {
            *msg = tick;
            if (remove)
                timer.due = now + timer.period;
            return true;
        }
    }
    return false;
}

// Earliest time a timer of the queue comes due.
Clock::time_point NextTimerDue(const MessageQueue& queue)
{
    auto next = Clock::time_point::max();
    for (const Timer& timer : queue.timers)
        next = std::min(next, timer.due);
    return next;
}

// Lets the window layer see a message its caller has just removed. The message is the
// caller's whatever the layer's hooks do: one that ran out of memory loses no message.
void Retrieved(MSG* msg)
{
    const WindowLayerHooks* layer = g_windowLayer.load();
    if (layer != nullptr && layer->retrieved != nullptr)
        LastErrorBoundary<bool>(false, [&] {
            layer->retrieved(*msg);
            return true;
        });
}

}  // namespace

void KillWindowTimers(HWND window)
{
    std::lock_guard guard(Lock());
    if (MessageQueue* queue = ExistingQueueLocked())
        std::erase_if(queue->timers, [&](const Timer& timer) { return timer.window == window; });
}

void DiscardPostedMessages(HWND window)
{
    std::lock_guard guard(Lock());
    if (MessageQueue* queue = ExistingQueueLocked())
        std::erase_if(queue->posted, [&](const MSG& msg) { return msg.hwnd == window; });
}

void DestroyCurrentThreadQueue() { DestroyThreadQueue(GetCurrentThreadId()); }

void DestroyThreadQueue(DWORD threadId)
{
    std::lock_guard guard(Lock());
    Queues().erase(threadId);
}

void EnsureCurrentThreadQueue()
{
    std::lock_guard guard(Lock());
    CurrentQueueLocked();
}

void SetThreadMessageHandler(UINT message, ThreadMessageHandler handler)
{
    std::lock_guard guard(Lock());
    Handlers()[message] = handler;
}

}  // namespace platform_kernel

using namespace platform_kernel;

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(threadId, MakeMessage(nullptr, message, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostThreadMessage(threadId, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr)
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    const WindowLayerHooks* layer = g_windowLayer.load();
    const DWORD owner = layer != nullptr ? layer->windowThread(window) : 0;
    if (owner == 0) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        return FALSE;
    }
    return Post(owner, MakeMessage(window, message, wParam, lParam));
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    // Only the queue's own thread posts it, and that thread is not asleep. A thread whose
    // queue could not be made (its first message call) is left with none, and with last
    // error ERROR_NOT_ENOUGH_MEMORY, as the function answers nothing.
    LastErrorBoundary<bool>(false, [&] {
        std::lock_guard guard(Lock());
        MessageQueue& queue = CurrentQueueLocked();
        queue.quitPending = true;
        queue.quitCode = exitCode;
        queue.newInput = true;
        return true;
    });
}

BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (msg == nullptr)
        return FALSE;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    // Only a thread's first message call allocates (its queue): FALSE then, with nothing taken.
    const BOOL taken = LastErrorBoundary<BOOL>(FALSE, [&]() -> BOOL {
        std::lock_guard guard(Lock());
        return TakeLocked(CurrentQueueLocked(), msg, window, filterMin, filterMax, remove) ? TRUE : FALSE;
    });
    if (taken == FALSE)
        return FALSE;
    if (remove)
        Retrieved(msg);
    return TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return PeekMessage(msg, window, filterMin, filterMax, removeFlags);
}

BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return -1;
    }
    // -1 where the thread's queue or waiter could not be made, with nothing taken.
    const BOOL taken = LastErrorBoundary<BOOL>(-1, [&]() -> BOOL {
        const std::shared_ptr<Waiter> waiter = CurrentWaiter();
        std::unique_lock guard(Lock());
        for (;;) {
            MessageQueue& queue = CurrentQueueLocked();  // looked up again: the map may rehash while waiting
            if (TakeLocked(queue, msg, window, filterMin, filterMax, true))
                return TRUE;
            waiter->Sleep(guard, NextTimerDue(queue), kWakeOnPosted);
        }
    });
    if (taken != TRUE)
        return taken;
    Retrieved(msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    return GetMessage(msg, window, filterMin, filterMax);
}

BOOL TranslateMessage(const MSG* msg)
{
    // Every key message, up or down, answers non-zero whether or not a character follows.
    // The window layer's keyboard layout decides the character, which is read next.
    if (msg == nullptr)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const WindowLayerHooks* layer = g_windowLayer.load();
        WPARAM character = 0;
        const UINT message = layer != nullptr && layer->character != nullptr ? layer->character(*msg, &character) : 0;
        if (message != 0) {
            MSG translated = MakeMessage(msg->hwnd, message, character, msg->lParam);
            Post(GetCurrentThreadId(), translated, true);
        }
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a timer the thread still has reaches its procedure: a tick taken before
        // KillTimer calls nothing.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        bool alive = false;
        {
            std::lock_guard guard(Lock());
            if (const MessageQueue* queue = ExistingQueueLocked())
                for (const Timer& timer : queue->timers)
                    alive = alive || (timer.id == msg->wParam && timer.window == msg->hwnd && timer.proc == proc);
        }
        if (alive)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) {
        ThreadMessageHandler handler = nullptr;
        {
            std::lock_guard guard(Lock());
            const auto it = Handlers().find(msg->message);
            if (it != Handlers().end())
                handler = it->second;
        }
        return handler != nullptr ? handler(*msg) : 0;
    }
    const WindowLayerHooks* layer = g_windowLayer.load();
    return layer != nullptr ? layer->dispatch(*msg) : 0;
}

LRESULT DispatchMessageW(const MSG* msg) { return DispatchMessage(msg); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    // The queue takes one of the wait's slots.
    if (count >= MAXIMUM_WAIT_OBJECTS) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return WAIT_FAILED;
    }
    return LastErrorBoundary<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        const DWORD threadId = GetCurrentThreadId();
        {
            std::lock_guard guard(Lock());
            CurrentQueueLocked();
        }
        const bool wantsPosted = (wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_SENDMESSAGE)) != 0;
        const bool wantsTimers = (wakeMask & QS_TIMER) != 0;
        const InputTest input = [&](Clock::time_point& wakeAt) {
            auto& queues = Queues();
            const auto it = queues.find(threadId);
            if (it == queues.end())
                return false;
            const MessageQueue& queue = it->second;
            if (wantsPosted && queue.newInput)
                return true;
            if (wantsTimers) {
                const auto due = NextTimerDue(queue);
                if (due <= Clock::now())
                    return true;
                wakeAt = std::min(wakeAt, due);
            }
            return false;
        };
        return WaitForObjects(count, handles, waitAll != FALSE, milliseconds, input, wantsPosted ? kWakeOnPosted : 0);
    });
}

UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT elapse, TIMERPROC proc)
{
    return LastErrorBoundary<UINT_PTR>(0, [&]() -> UINT_PTR {
        // Windows rounds a shorter time up to USER_TIMER_MINIMUM (10 ms); here a timer runs from
        // 1 ms. A timer's message still comes only when the queue holds nothing posted, so no order
        // of events changes: the stand-in frame hands each DP-V1 answer over through a 0-ms timer,
        // and ten milliseconds an answer were most of what a test through the frame spent waiting.
        constexpr UINT kShortestTimerMs = 1;
        const UINT period = std::clamp(elapse, kShortestTimerMs, USER_TIMER_MAXIMUM);
        UINT_PTR id = 0;
        {
            std::lock_guard guard(Lock());
            MessageQueue& queue = CurrentQueueLocked();
            Timer* existing = nullptr;
            for (Timer& timer : queue.timers)
                if (timer.window == window && timer.id == timerId && timerId != 0)
                    existing = &timer;
            if (existing == nullptr) {
                // A window timer keeps the caller's id; a thread timer gets a new one.
                id = window != nullptr && timerId != 0 ? timerId : g_nextTimerId.fetch_add(1);
                queue.timers.push_back(Timer{window, id, {}, {}, proc});
                existing = &queue.timers.back();
            } else {
                id = existing->id;
            }
            existing->period = std::chrono::milliseconds(period);
            existing->due = Clock::now() + existing->period;
            existing->proc = proc;
        }
        // The queue's own thread sets its timers; it looks at them when it next waits.
        return id;
    });
}

BOOL KillTimer(HWND window, UINT_PTR timerId)
{
    std::lock_guard guard(Lock());
    MessageQueue* queue = ExistingQueueLocked();  // a thread without a queue has no timer
    if (queue == nullptr)
        return FALSE;
    auto& timers = queue->timers;
    const auto before = timers.size();
    std::erase_if(timers, [&](const Timer& timer) { return timer.window == window && timer.id == timerId; });
    return timers.size() != before ? TRUE : FALSE;
}

const WindowLayerHooks* SetWindowLayerHooks(const WindowLayerHooks* hooks) { return g_windowLayer.exchange(hooks); }
