#include "lib/reentrant_frame.h"

#include <utility>

#include "platform/com/call_wait_hook.h"
#include "platform/com/com_init.h"
#include "platform/system/messages.h"

namespace frame {
namespace {

constexpr unsigned kKinds = static_cast<unsigned>(Callback::Count);
constexpr unsigned kInjections = static_cast<unsigned>(Injection::Count);

}  // namespace

const char* CallbackName(Callback kind)
{
    static constexpr const char* kNames[] = {"progress",     "dialog", "save request",  "change event",
                                             "function event", "lock",   "communication", "view request",
                                             "send to the worker"};
    return kNames[static_cast<unsigned>(kind) % kKinds];
}

const char* InjectionName(Injection injection)
{
    static constexpr const char* kNames[] = {"page ends its reads", "page unregisters", "view closes",
                                             "language switch",     "lock refused",     "connection dropped",
                                             "PrepareToRelease",    "user edits the stored row"};
    return kNames[static_cast<unsigned>(injection) % kInjections];
}

InjectionPoint PointOfSeed(std::uint32_t seed)
{
    InjectionPoint point;
    point.kind = static_cast<Callback>(seed % kKinds);
    seed /= kKinds;
    point.injection = static_cast<Injection>(seed % kInjections);
    seed /= kInjections;
    point.ordinal = 1 + seed % kMaxInjectionOrdinal;
    return point;
}

std::uint32_t SeedOfPoint(const InjectionPoint& point)
{
    return static_cast<unsigned>(point.kind) +
           kKinds * (static_cast<unsigned>(point.injection) + kInjections * (point.ordinal - 1));
}

std::string DescribePoint(const InjectionPoint& point)
{
    return std::string(InjectionName(point.injection)) + " at " + CallbackName(point.kind) + " #" +
           std::to_string(point.ordinal) + " (seed " + std::to_string(SeedOfPoint(point)) + ")";
}

ReentrantFrame::ReentrantFrame(FrameMode mode, std::uint32_t seed)
    : mode_(mode), point_(PointOfSeed(seed)), frameThread_(GetCurrentThreadId())
{
}

ReentrantFrame::~ReentrantFrame() { StopWatchingSends(); }

void ReentrantFrame::StopWatchingSends()
{
    if (watchingSends_)
        com_apartment::SetCallInFlightHook(nullptr);
    watchingSends_ = false;
}

void ReentrantFrame::WatchSends()
{
    watchingSends_ = true;
    // Told on every thread that calls another apartment, once its call is on its way; only the
    // frame's own calls count.
    com_apartment::SetCallInFlightHook([this, frameThread = frameThread_](DWORD calledThread) {
        if (GetCurrentThreadId() == frameThread && calledThread != frameThread)
            Enter(Callback::Send);
    });
}

void ReentrantFrame::Offer(Injection injection, std::function<bool()> action)
{
    actions_[static_cast<unsigned>(injection)] = std::move(action);
}

void ReentrantFrame::Enter(Callback kind)
{
    if (GetCurrentThreadId() != frameThread_)
        return;
    DWORD caller = 0;
    if (leaveServedCallsOut_ && (answers_ > 0 || CoGetCallerTID(&caller) == S_OK)) {
        if (mode_ != FrameMode::Plain)
            DispatchPendingMessages();
        if (atLeftOut)
            atLeftOut(kind);
        return;
    }
    const unsigned ordinal = ++counts_[static_cast<unsigned>(kind)];
    if (mode_ != FrameMode::Plain)
        DispatchPendingMessages();
    if (atCallback)
        atCallback(kind, ordinal);
    if (mode_ == FrameMode::Plain)
        return;
    if (mode_ != FrameMode::Hostile || injectionsEnded_ || reached_ || kind != point_.kind ||
        ordinal != point_.ordinal)
        return;
    reached_ = true;
    // Taken out first: an injection that calls the DTM may bring the frame back here.
    auto action = std::move(actions_[static_cast<unsigned>(point_.injection)]);
    if (action) {
        injected_ = action();
        // The loop goes on: what the injection posted (a view's release) is carried out here.
        DispatchPendingMessages();
    }
}

void ReentrantFrame::BeginAnswer()
{
    if (GetCurrentThreadId() == frameThread_)
        ++answers_;
}

void ReentrantFrame::EndAnswer()
{
    if (GetCurrentThreadId() == frameThread_ && answers_ > 0)
        --answers_;
}

void DispatchPendingMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace frame
