// The frame's lock of each data set as a frame keeps it: one uncounted lock per system tag,
// held by nobody, by the DTM or by another tool of the frame. It answers the DTM's LockDataSet
// and UnlockDataSet once the frame's loop has run inside the call (a step of the frame's own
// can come then), deciding either as the call comes in or after its loop, and notes every call
// that a DTM keeping its lock right never makes. It also keeps what a walk of the lock asks of
// the DTM afterwards: the lock events the frame sent, how the DTM's last request and give-back
// went, and whether each parameter document was stored under the lock.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

namespace frame {

enum class LockHolder { Nobody, Dtm, OtherTool };
enum class LockCall { Lock, Unlock };

// How a frame answers a LockDataSet of the DTM that holds the lock already.
enum class HeldLockRequest { Refuse, Grant };

// When the frame decides its answer: once its loop has run in the call (the lock changes hands
// as it answers), or as the call comes in, before its loop (the lock changes hands then, and
// what the loop does meanwhile cannot change the answer).
enum class LockDecision { AfterLoop, AtArrival };

const char* LockHolderName(LockHolder holder);
const char* LockCallName(LockCall call);

class FrameLockModel {
public:
    explicit FrameLockModel(HeldLockRequest heldRequest, LockDecision decision = LockDecision::AfterLoop)
        : heldRequest_(heldRequest), decision_(decision)
    {
    }

    // The frame's side of the DTM's call: Arrive as it comes in, Answer once the frame's loop
    // has run in it (which runs duringCall first). A failed call (failCall says so) answers
    // E_FAIL and changes nothing.
    void Arrive(LockCall call, const std::u16string& systemTag);
    HRESULT Answer(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result);

    // The other tool takes the free lock, or gives back the lock it holds; false when it
    // cannot. The frame then tells the DTM (OnLockDataSet, OnUnlockDataSet), and says so here.
    bool OtherToolTakes(const std::u16string& systemTag);
    bool OtherToolGivesBack(const std::u16string& systemTag);
    // The frame told the DTM that another holder locked the data set (OnLockDataSet), or that it
    // is free (OnUnlockDataSet, also one the frame sends while the DTM holds or asks).
    void LockEventSent(const std::u16string& systemTag);
    void UnlockEventSent(const std::u16string& systemTag);

    LockHolder Holder(const std::u16string& systemTag) const;
    // The DTM's last UnlockDataSet of this lock failed: the lock stays with it by design.
    bool LastGiveBackFailed(const std::u16string& systemTag) const;
    // ... and that give-back was made while the DTM was being released (ReleaseBegins).
    bool LastGiveBackFailedAtRelease(const std::u16string& systemTag) const;
    // OnLockDataSet was sent, and no OnUnlockDataSet since.
    bool LockedByAnother(const std::u16string& systemTag) const;
    // The frame refused or failed the DTM's last LockDataSet, and no OnUnlockDataSet has been
    // sent since that call came in.
    bool LastRequestRefused(const std::u16string& systemTag) const;
    // A LockDataSet or UnlockDataSet of the DTM is on its way (the frame's loop runs in it).
    bool CallOnItsWay() const { return callsOnTheirWay_ > 0; }

    // A SetParameters of the frame's begins and ends. DocumentEnds tells whether the lock stayed
    // with the DTM from the grant made during the call, or from before the call, until the DTM's
    // give-back (or the call's end, a view keeping it), with no other holder in between.
    void DocumentBegins(const std::u16string& systemTag);
    bool DocumentEnds(const std::u16string& systemTag);
    // The frame's PrepareToRelease begins; ReleaseAbandoned when it left the DTM unreleased
    // (a give-back that failed in it no longer counts as made at a release).
    void ReleaseBegins(const std::u16string& systemTag);
    void ReleaseAbandoned(const std::u16string& systemTag);

    // What a DTM that keeps the lock right never does: ask while it holds or asks, give back a
    // lock it does not hold, give back while a give-back is on its way, give back again once
    // its release's give-back failed. Taken by the caller.
    std::vector<std::string> TakeFaults();

    // The frame's loop inside the DTM's call, before the frame answers it.
    std::function<void(LockCall call)> duringCall;
    // Whether this call fails (E_FAIL); none fails when not set.
    std::function<bool(LockCall call)> failCall;
    // Whether the frame refuses this LockDataSet of a free data set by rules of its own, with no
    // OnLockDataSet; none is when not set.
    std::function<bool()> refuseFree;
    // Told of every answer the frame gives.
    std::function<void(LockCall call, HRESULT hr, VARIANT_BOOL result)> answered;

private:
    struct Decided {
        HRESULT hr = S_OK;
        VARIANT_BOOL result = VARIANT_FALSE;
    };
    // A call of the DTM's on its way: made while it was being released; the answer, when the
    // frame decided it as the call came in.
    struct Pending {
        LockCall call = LockCall::Lock;
        bool atRelease = false;
        bool hasDecision = false;
        Decided decided;
    };
    // A SetParameters running: the lock is the DTM's from the span's start on.
    struct DocumentSpan {
        bool open = false;
        bool heldThrough = false;
    };
    struct DataSetLock {
        LockHolder holder = LockHolder::Nobody;
        unsigned asking = 0;      // the DTM's LockDataSet calls on their way
        unsigned givingBack = 0;  // and its UnlockDataSet calls
        bool lastGiveBackFailed = false;
        bool lastFailureAtRelease = false;
        bool lockEvent = false;           // OnLockDataSet sent, no OnUnlockDataSet since
        bool lastRequestRefused = false;  // refused or failed
        bool unlockSinceRequest = false;  // OnUnlockDataSet since the last LockDataSet came in
        unsigned releases = 0;            // PrepareToRelease calls begun and not abandoned
        std::vector<DocumentSpan> documents;
        std::vector<Pending> pending;  // the DTM's calls on their way, innermost last
    };

    Decided Decide(LockCall call, DataSetLock& lock, bool atRelease);
    void BecomesDtms(DataSetLock& lock);

    HeldLockRequest heldRequest_;
    LockDecision decision_;
    std::map<std::u16string, DataSetLock> locks_;
    unsigned callsOnTheirWay_ = 0;
    std::vector<std::string> faults_;
};

}  // namespace frame
