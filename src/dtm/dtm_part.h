// What every base part of the DTM object reaches of the whole object: the shared members,
// the object's identity, through which it asks for the other parts' interfaces, and the
// services of other parts that no interface carries: the progress reports to the frame, an
// online read that brings back its own outcome, the giving up of a connect and the count of
// open functions that need the lock, with which each part brings the data-set lock to them.
#pragma once

#include <string>
#include <string_view>

#include "dataset/device_transfer.h"
#include "dtm/dtm_members.h"
#include "platform/com/com_ptr.h"

namespace k7140 {

class DtmPart {
public:
    DtmPart() = default;
    DtmPart(const DtmPart&) = delete;
    DtmPart& operator=(const DtmPart&) = delete;

protected:
    ~DtmPart() = default;

    // Implemented once by the DTM base class for all of its parts.
    virtual DtmMembers& Members() = 0;
    virtual IUnknown* Identity() = 0;
    // PostProgress of the state part.
    virtual HRESULT ReportProgressToFrame(std::u16string_view title, SHORT percent, VARIANT_BOOL show) = 0;
    // IOnlineParameterAccess::ReadOnlineValue of the parameter part, with what its own answer
    // said in *transfer (the value, the communication error element).
    virtual HRESULT ReadDeviceOnline(ULONG id, DeviceTransfer* transfer) = 0;
    // The communication part gives the connect in flight up (DTM state 10 to 9).
    virtual void GiveUpConnectInFlight() = 0;
    // How many functions of the DTM that edit the data set are open (they need its lock).
    virtual LONG DataSetLockCount() { return 0; }

    // Whether a give-back of the data-set lock that the frame refuses is reported (toolkit
    // message 2004): it is for a view's, not for a parameter document's.
    enum class RefusedGiveBack { Reported, Silent };
    // Brings the frame's lock of the data set to what its holders need (data_set_lock.cpp).
    HRESULT BringDataSetLockToHolders(RefusedGiveBack refused = RefusedGiveBack::Reported);

    // Another interface of the same object; empty when the object does not answer it.
    template <class Interface>
    ComPtr<Interface> Query()
    {
        ComPtr<Interface> result;
        Identity()->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
        return result;
    }
};

}  // namespace k7140
