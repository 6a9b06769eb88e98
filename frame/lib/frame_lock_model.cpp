/*
 * Keeps one lock record per system tag, made on the tag's first mention, and follows each
 * LockDataSet and UnlockDataSet of the DTM from Arrive to Answer. Arrive notes faults and pushes a
 * Pending entry. Answer pops the innermost entry and uses its stored decision or runs Decide then;
 * with AfterLoop, what duringCall changes still shapes the answer. The other tool's moves, lock
 * events, document spans and releases update the same per-tag record, which the const queries read
 * without creating one.
 */
#include "lib/frame_lock_model.h"

#include <utility>

namespace frame {

const char* LockHolderName(LockHolder holder)
{
    switch (holder) {
    case LockHolder::Nobody:
        return "nobody";
    case LockHolder::Dtm:
        return "the DTM";
    case LockHolder::OtherTool:
        return "another tool";
    }
    return "?";
}

const char* LockCallName(LockCall call) { return call == LockCall::Lock ? "LockDataSet" : "UnlockDataSet"; }

// The fault checks run before the counters go up, so a call nested inside another of its kind is
// caught by asking or givingBack.
void FrameLockModel::Arrive(LockCall call, const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    if (call == LockCall::Lock) {
        if (lock.holder == LockHolder::Dtm)
            faults_.push_back("LockDataSet while the DTM holds the lock");
        if (lock.asking > 0)
            faults_.push_back("LockDataSet while the DTM's LockDataSet is on its way");
        ++lock.asking;
        // Restarts the window that LastRequestRefused looks at: only an OnUnlockDataSet sent after
        // this request came in clears a refusal.
        lock.unlockSinceRequest = false;
    } else {
        if (lock.holder != LockHolder::Dtm)
            faults_.push_back(std::string("UnlockDataSet of a lock held by ") + LockHolderName(lock.holder));
        if (lock.givingBack > 0)
            faults_.push_back("UnlockDataSet while the DTM's UnlockDataSet is on its way");
        if (lock.holder == LockHolder::Dtm && lock.lastGiveBackFailed && lock.lastFailureAtRelease)
            faults_.push_back("UnlockDataSet again from a DTM whose release's give-back the frame failed");
        // A give-back closes every running document span; a span that was open is marked
        // heldThrough, so DocumentEnds still answers true after the lock has gone.
        ++lock.givingBack;
        // The documents stored under the lock are done with it.
        for (DocumentSpan& document : lock.documents)
            if (std::exchange(document.open, false))
                document.heldThrough = true;
    }
    ++callsOnTheirWay_;
    // atRelease is taken now, from the releases count at arrival, so a ReleaseAbandoned during the
    // frame's loop does not change how a failure is noted.
    Pending pending{call, lock.releases > 0, false, {}};
    // AtArrival decides before the loop, so the holder changes at once and nothing duringCall does
    // can alter this answer.
    if (decision_ == LockDecision::AtArrival) {
        pending.decided = Decide(call, lock, pending.atRelease);
        pending.hasDecision = true;
    }
    lock.pending.push_back(pending);
}

HRESULT FrameLockModel::Answer(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result)
{
    if (duringCall)
        duringCall(call);
    --callsOnTheirWay_;
    DataSetLock& lock = locks_[systemTag];
    --(call == LockCall::Lock ? lock.asking : lock.givingBack);
    // Calls nest: the innermost one on its way is the one answered.
    Pending pending{call, false, false, {}};
    // Answer pairs with the most recent Arrive for this tag. With no entry, it decides now with
    // atRelease false.
    if (!lock.pending.empty()) {
        pending = lock.pending.back();
        lock.pending.pop_back();
    }
    if (result == nullptr)
        return E_POINTER;
    const Decided decided = pending.hasDecision ? pending.decided : Decide(call, lock, pending.atRelease);
    *result = decided.result;
    if (answered)
        answered(call, decided.hr, *result);
    return decided.hr;
}

// failCall is asked first; a failure returns E_FAIL with VARIANT_FALSE and leaves the holder as it
// was. Otherwise a free lock is granted unless refuseFree says no. A lock the DTM holds is granted
// again only under HeldLockRequest::Grant. A lock held by another tool is always refused.
FrameLockModel::Decided FrameLockModel::Decide(LockCall call, DataSetLock& lock, bool atRelease)
{
    Decided decided;
    if (failCall && failCall(call)) {
        if (call == LockCall::Unlock) {
            lock.lastGiveBackFailed = true;
            lock.lastFailureAtRelease = atRelease;
        } else {
            lock.lastRequestRefused = true;
        }
        decided.hr = E_FAIL;
        return decided;
    }
    if (call == LockCall::Lock) {
        const bool granted =
            (lock.holder == LockHolder::Nobody && !(refuseFree && refuseFree())) ||
            (lock.holder == LockHolder::Dtm && heldRequest_ == HeldLockRequest::Grant);
        if (granted)
            BecomesDtms(lock);
        lock.lastRequestRefused = !granted;
        decided.result = granted ? VARIANT_TRUE : VARIANT_FALSE;
        return decided;
    }
    // Given back while the frame's loop ran in the call: the lock is no longer the DTM's. (A
    // frame deciding at arrival has noted that as the call came in.)
    if (lock.holder != LockHolder::Dtm) {
        // Under AtArrival the same situation was already reported at arrival, so only AfterLoop
        // reports it here. The answer is S_OK with VARIANT_FALSE.
        if (decision_ == LockDecision::AfterLoop)
            faults_.push_back(std::string("UnlockDataSet answered for a lock held by ") + LockHolderName(lock.holder));
        return decided;
    }
    // A successful give-back frees the lock and clears lastGiveBackFailed, so the next
    // UnlockDataSet is no longer faulted for a failed release give-back.
    lock.holder = LockHolder::Nobody;
    lock.lastGiveBackFailed = false;
    decided.result = VARIANT_TRUE;
    return decided;
}

// Reopens every running span, so a SetParameters begun while the lock was free counts as held once
// the DTM is granted the lock during it.
void FrameLockModel::BecomesDtms(DataSetLock& lock)
{
    lock.holder = LockHolder::Dtm;
    for (DocumentSpan& document : lock.documents)
        document.open = true;
}

// Only a free lock can be taken, and a lock is given back only by the tool that holds it. Telling
// the DTM is left to the caller.
bool FrameLockModel::OtherToolTakes(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    if (lock.holder != LockHolder::Nobody)
        return false;
    lock.holder = LockHolder::OtherTool;
    return true;
}

bool FrameLockModel::OtherToolGivesBack(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    if (lock.holder != LockHolder::OtherTool)
        return false;
    lock.holder = LockHolder::Nobody;
    return true;
}

void FrameLockModel::LockEventSent(const std::u16string& systemTag) { locks_[systemTag].lockEvent = true; }

void FrameLockModel::UnlockEventSent(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    lock.lockEvent = false;
    lock.unlockSinceRequest = true;
}

LockHolder FrameLockModel::Holder(const std::u16string& systemTag) const
{
    const auto found = locks_.find(systemTag);
    return found == locks_.end() ? LockHolder::Nobody : found->second.holder;
}

bool FrameLockModel::LastGiveBackFailed(const std::u16string& systemTag) const
{
    const auto found = locks_.find(systemTag);
    return found != locks_.end() && found->second.lastGiveBackFailed;
}

bool FrameLockModel::LastGiveBackFailedAtRelease(const std::u16string& systemTag) const
{
    const auto found = locks_.find(systemTag);
    return found != locks_.end() && found->second.lastGiveBackFailed && found->second.lastFailureAtRelease;
}

bool FrameLockModel::LockedByAnother(const std::u16string& systemTag) const
{
    const auto found = locks_.find(systemTag);
    return found != locks_.end() && found->second.lockEvent;
}

bool FrameLockModel::LastRequestRefused(const std::u16string& systemTag) const
{
    const auto found = locks_.find(systemTag);
    // A refusal counts only until an OnUnlockDataSet is sent after the request came in.
    return found != locks_.end() && found->second.lastRequestRefused && !found->second.unlockSinceRequest;
}

void FrameLockModel::DocumentBegins(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    lock.documents.push_back({lock.holder == LockHolder::Dtm, false});
}

// Spans nest, innermost last. With no span running, the answer is false. Example: a span begun
// with the lock free, followed by a grant during the call and an end with the DTM still holding,
// gives true. If the DTM gave the lock back in between, heldThrough makes it true as well.
bool FrameLockModel::DocumentEnds(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    if (lock.documents.empty())
        return false;
    DocumentSpan document = lock.documents.back();
    lock.documents.pop_back();
    return document.heldThrough || (document.open && lock.holder == LockHolder::Dtm);
}

void FrameLockModel::ReleaseBegins(const std::u16string& systemTag) { ++locks_[systemTag].releases; }

void FrameLockModel::ReleaseAbandoned(const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    // Guards the count from going below zero when there are more abandons than begins.
    if (lock.releases > 0)
        --lock.releases;
    // The DTM goes on, unless a release it was made inside goes on: a lock its give-back left
    // with it goes back when its holders let go.
    if (lock.releases == 0)
        lock.lastFailureAtRelease = false;
}

std::vector<std::string> FrameLockModel::TakeFaults() { return std::exchange(faults_, {}); }

}  // namespace frame
