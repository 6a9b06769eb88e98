#include "lib/reentrant_frame.h"

#include <utility>

#include "platform/system/messages.h"

namespace frame {
namespace {

constexpr unsigned kKinds = static_cast<unsigned>(Callback::Count);
constexpr unsigned kInjections = static_cast<unsigned>(Injection::Count);

}  // namespace

const char* CallbackName(Callback kind)
{
    static constexpr const char* kNames[] = {"progress",     "dialog", "save request",  "change event",
                                             "function event", "lock",   "communication", "view request"};
    return kNames[static_cast<unsigned>(kind) % kKinds];
}

const char* InjectionName(Injection injection)
{
    static constexpr const char* kNames[] = {"page ends its reads", "page unregisters", "view closes",
                                             "language switch",     "lock refused",     "connection dropped",
                                             "PrepareToRelease"};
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

void ReentrantFrame::Offer(Injection injection, std::function<bool()> action)
{
    actions_[static_cast<unsigned>(injection)] = std::move(action);
}

void ReentrantFrame::Enter(Callback kind)
{
    if (GetCurrentThreadId() != frameThread_)
        return;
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
    if (action)
        injected_ = action();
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
