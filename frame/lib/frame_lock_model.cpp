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

void FrameLockModel::Arrive(LockCall call, const std::u16string& systemTag)
{
    DataSetLock& lock = locks_[systemTag];
    if (call == LockCall::Lock) {
        if (lock.holder == LockHolder::Dtm)
            faults_.push_back("LockDataSet while the DTM holds the lock");
        if (lock.asking > 0)
            faults_.push_back("LockDataSet while the DTM's LockDataSet is on its way");
        ++lock.asking;
    } else {
        if (lock.holder != LockHolder::Dtm)
            faults_.push_back(std::string("UnlockDataSet of a lock held by ") + LockHolderName(lock.holder));
        if (lock.givingBack > 0)
            faults_.push_back("UnlockDataSet while the DTM's UnlockDataSet is on its way");
        ++lock.givingBack;
    }
    ++callsOnTheirWay_;
}

HRESULT FrameLockModel::Answer(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result)
{
    if (duringCall)
        duringCall(call);
    --callsOnTheirWay_;
    DataSetLock& lock = locks_[systemTag];
    --(call == LockCall::Lock ? lock.asking : lock.givingBack);
    if (result == nullptr)
        return E_POINTER;
    const HRESULT hr = Decide(call, systemTag, result);
    if (answered)
        answered(call, hr, *result);
    return hr;
}

HRESULT FrameLockModel::Decide(LockCall call, const std::u16string& systemTag, VARIANT_BOOL* result)
{
    DataSetLock& lock = locks_[systemTag];
    *result = VARIANT_FALSE;
    if (failCall && failCall(call)) {
        if (call == LockCall::Unlock)
            lock.lastGiveBackFailed = true;
        return E_FAIL;
    }
    if (call == LockCall::Lock) {
        const bool granted = lock.holder == LockHolder::Nobody ||
                             (lock.holder == LockHolder::Dtm && heldRequest_ == HeldLockRequest::Grant);
        if (granted)
            lock.holder = LockHolder::Dtm;
        *result = granted ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Given back while the frame's loop ran in the call: the lock is no longer the DTM's.
    if (lock.holder != LockHolder::Dtm) {
        faults_.push_back(std::string("UnlockDataSet answered for a lock held by ") + LockHolderName(lock.holder));
        return S_OK;
    }
    lock.holder = LockHolder::Nobody;
    lock.lastGiveBackFailed = false;
    *result = VARIANT_TRUE;
    return S_OK;
}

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

std::vector<std::string> FrameLockModel::TakeFaults() { return std::exchange(faults_, {}); }

}  // namespace frame
