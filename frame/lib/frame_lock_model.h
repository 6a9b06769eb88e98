// The frame's lock of each data set as a frame keeps it: one uncounted lock per system tag,
// held by nobody, by the DTM or by another tool of the frame. It answers the DTM's LockDataSet
// and UnlockDataSet after the frame's loop has run inside the call (a step of the frame's own
// can come then), and notes every call that a DTM keeping its lock right never makes.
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

const char* LockHolderName(LockHolder holder);
const char* LockCallName(LockCall call);

class FrameLockModel {
public:
    explicit FrameLockModel(HeldLockRequest heldRequest) : heldRequest_(heldRequest) {}

    // The frame's side of the DTM's call: Arrive as it comes in, Answer once the frame's loop
    // has run in it (which runs duringCall first). A failed call (failCall says so) answers
    // E_FAIL and changes nothing.
    void Arrive(LockCall call, const std::u16string& systemTag);
    HRESULT Answer(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result);

    // The other tool takes the free lock, or gives back the lock it holds; false when it
    // cannot. The frame then tells the DTM (OnLockDataSet, OnUnlockDataSet).
    bool OtherToolTakes(const std::u16string& systemTag);
    bool OtherToolGivesBack(const std::u16string& systemTag);

    LockHolder Holder(const std::u16string& systemTag) const;
    // The DTM's last UnlockDataSet of this lock failed: the lock stays with it by design.
    bool LastGiveBackFailed(const std::u16string& systemTag) const;
    // A LockDataSet or UnlockDataSet of the DTM is on its way (the frame's loop runs in it).
    bool CallOnItsWay() const { return callsOnTheirWay_ > 0; }

    // What a DTM that keeps the lock right never does: ask while it holds or asks, give back a
    // lock it does not hold, give back while a give-back is on its way. Taken by the caller.
    std::vector<std::string> TakeFaults();

    // The frame's loop inside the DTM's call, before the frame answers it.
    std::function<void(LockCall call)> duringCall;
    // Whether this call fails (E_FAIL); none fails when not set.
    std::function<bool(LockCall call)> failCall;
    // Told of every answer the frame gives.
    std::function<void(LockCall call, HRESULT hr, VARIANT_BOOL result)> answered;

private:
    HRESULT Decide(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result);

    struct DataSetLock {
        LockHolder holder = LockHolder::Nobody;
        unsigned asking = 0;      // the DTM's LockDataSet calls on their way
        unsigned givingBack = 0;  // and its UnlockDataSet calls
        bool lastGiveBackFailed = false;
    };

    HeldLockRequest heldRequest_;
    std::map<std::u16string, DataSetLock> locks_;
    unsigned callsOnTheirWay_ = 0;
    std::vector<std::string> faults_;
};

}  // namespace frame
