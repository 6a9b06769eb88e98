// What a real frame's message loop does to the DTM at the moments it calls the frame: in the
// dispatching mode every callback first dispatches the frame thread's pending messages (and so
// serves the calls waiting for it); the hostile mode does that too and, at one point a seed
// chooses, also injects one thing a user or the frame may do then, and dispatches what that
// posted. A point is the kind of callback and its ordinal within the run, with the injection;
// a seed names the same point on every run of the same scenario. Watched sends add the frame
// thread's own calls to the DTM's worker as points of their own: the frame's loop runs while
// such a call waits for the worker.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/system/threads.h"

namespace frame {

enum class Callback : unsigned {
    Progress,
    Dialog,
    SaveRequest,
    ChangeEvent,    // parameter changed, online state and the other IDtmEvents notices
    FunctionEvent,  // function changed, function finished
    Lock,
    Communication,
    ViewRequest,
    Send,  // the frame thread's call to another thread's apartment (the DTM's worker)
    Count
};

enum class Injection : unsigned {
    EndPageReads,
    UnregisterPage,
    CloseView,
    SwitchLanguage,
    RefuseLock,
    DropConnection,
    PrepareToRelease,
    EditStoredRow,  // the user edits the row a view's scenario stores
    Count
};

const char* CallbackName(Callback kind);
const char* InjectionName(Injection injection);

struct InjectionPoint {
    Callback kind = Callback::Progress;
    unsigned ordinal = 1;  // the first callback of the kind is 1
    Injection injection = Injection::EndPageReads;
    bool operator==(const InjectionPoint&) const = default;
};

// Ordinals a seed can name: callbacks of a kind beyond this many are never injected at.
inline constexpr unsigned kMaxInjectionOrdinal = 64;

InjectionPoint PointOfSeed(std::uint32_t seed);
std::uint32_t SeedOfPoint(const InjectionPoint& point);
std::string DescribePoint(const InjectionPoint& point);

enum class FrameMode { Plain, Dispatching, Hostile };

class ReentrantFrame {
public:
    explicit ReentrantFrame(FrameMode mode, std::uint32_t seed = 0);
    ~ReentrantFrame();
    ReentrantFrame(const ReentrantFrame&) = delete;
    ReentrantFrame& operator=(const ReentrantFrame&) = delete;

    // The harness's way of doing each injection; one it does not offer is skipped. The action
    // answers whether it found something to act on (a view to close, a connection to drop).
    void Offer(Injection injection, std::function<bool()> action);
    // Runs at every callback on the frame's thread, in every mode, after the dispatching: a
    // test's own step at a chosen callback.
    std::function<void(Callback kind, unsigned ordinal)> atCallback;
    // Called by the frame at the top of every callback of the DTM; one that comes on another
    // thread than the frame's (the one that made this) is left alone.
    void Enter(Callback kind);
    // No injection from now on (the harness's checks begin): a point not reached yet stays so.
    void EndInjections() { injectionsEnded_ = true; }
    // From now until this frame goes, each call the frame's thread makes into another thread's
    // apartment is entered as a Send once it is on its way, before the frame's thread waits for
    // its answer (through the platform's in-flight hook of calls, which this takes for itself).
    void WatchSends();
    void StopWatchingSends();
    // From now on the callbacks and sends the frame's thread makes while it serves another
    // thread's call (the worker's, such as the online upload it carries out through the DTM)
    // are no points, only dispatched at: the points are then those of the frame thread's own
    // work, in the same order on every run, whenever the worker's calls come in. So are those
    // of an answer a channel delivers when the bus gives it (a cyclic read's among them): it
    // comes into whatever wait of the frame's thread is running then.
    void LeaveServedCallsOut() { leaveServedCallsOut_ = true; }
    // Runs at each callback and send left out as a point, on the frame's thread, after the
    // dispatching: a test's step at a callback of its own command that the loop carried out
    // inside another thread's call it served.
    std::function<void(Callback kind)> atLeftOut;
    // Around a channel's delivery of an answer it had scheduled, on the thread it delivers on.
    void BeginAnswer();
    void EndAnswer();
    // Whether the frame's thread is delivering such an answer now: what the DTM does inside it
    // is no work of the frame's own, whatever wait of its the answer came into.
    bool Answering() const { return answers_ > 0; }

    FrameMode Mode() const { return mode_; }
    const InjectionPoint& Point() const { return point_; }
    unsigned Count(Callback kind) const { return counts_[static_cast<unsigned>(kind)]; }
    // The seeded point was reached, and its injection made (offered, and it found something to
    // act on).
    bool Reached() const { return reached_; }
    bool Injected() const { return injected_; }

private:
    FrameMode mode_;
    InjectionPoint point_;
    std::array<unsigned, static_cast<unsigned>(Callback::Count)> counts_{};
    std::array<std::function<bool()>, static_cast<unsigned>(Injection::Count)> actions_{};
    bool reached_ = false;
    bool injected_ = false;
    bool injectionsEnded_ = false;
    bool watchingSends_ = false;
    bool leaveServedCallsOut_ = false;
    unsigned answers_ = 0;  // scheduled answers being delivered on the frame's thread
    DWORD frameThread_;
};

// Every pending message of the calling thread dispatched, calls waiting for it served.
void DispatchPendingMessages();

}  // namespace frame
