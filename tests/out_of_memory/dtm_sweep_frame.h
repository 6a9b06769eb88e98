// The stand-in frame's container for a sweep of the DTM's allocations: every call the DTM makes
// of it runs with no allocation failing, so that only the DTM's own allocations (and the
// platform's made for it) fail.
#pragma once

#include "lib/frame_container.h"
#include "out_of_memory/failing_allocation.h"

namespace k7140::test {

// QuietFrame keeps every answer of FrameContainer and changes only the allocation regime around
// each callback. Each override forwards its arguments unchanged to the base version and returns
// its HRESULT through Quiet. A test that uses this class in place of a plain FrameContainer
// therefore sees the same results, but the allocation armed on this thread by
// failing_allocation::FailNth is not counted down while the frame itself is running.
class QuietFrame : public frame::FrameContainer {
public:
    using frame::FrameContainer::FrameContainer;

    // The requests about saving, locking and schema paths fill their out-parameters in the base
    // class inside the quiet scope. Any string or flag allocated for them is therefore never the
    // allocation armed by FailNth.
    HRESULT SaveRequest(BSTR a, VARIANT_BOOL* b) override { return Quiet([&] { return FrameContainer::SaveRequest(a, b); }); }
    HRESULT LockDataSet(BSTR a, VARIANT_BOOL* b) override { return Quiet([&] { return FrameContainer::LockDataSet(a, b); }); }
    HRESULT UnlockDataSet(BSTR a, VARIANT_BOOL* b) override { return Quiet([&] { return FrameContainer::UnlockDataSet(a, b); }); }
    HRESULT GetXmlSchemaPath(BSTR* a) override { return Quiet([&] { return FrameContainer::GetXmlSchemaPath(a); }); }

    // For the notifications, the countdown of FailNth advances only on allocations made outside
    // these calls. AllocationCount still includes the allocations made inside them, since
    // NoFailures does not stop the counting.
    HRESULT OnParameterChanged(BSTR a, BSTR b) override { return Quiet([&] { return FrameContainer::OnParameterChanged(a, b); }); }
    HRESULT OnErrorMessage(BSTR a, BSTR b) override { return Quiet([&] { return FrameContainer::OnErrorMessage(a, b); }); }
    HRESULT OnProgress(BSTR a, BSTR b, SHORT c, VARIANT_BOOL d) override
    {
        return Quiet([&] { return FrameContainer::OnProgress(a, b, c, d); });
    }
    HRESULT OnUploadFinished(BSTR a, VARIANT_BOOL b) override { return Quiet([&] { return FrameContainer::OnUploadFinished(a, b); }); }
    HRESULT OnDownloadFinished(BSTR a, VARIANT_BOOL b) override
    {
        return Quiet([&] { return FrameContainer::OnDownloadFinished(a, b); });
    }
    HRESULT OnApplicationClosed(BSTR a) override { return Quiet([&] { return FrameContainer::OnApplicationClosed(a); }); }
    HRESULT OnFunctionChanged(BSTR a) override { return Quiet([&] { return FrameContainer::OnFunctionChanged(a); }); }
    HRESULT OnChannelFunctionChanged(BSTR a, BSTR b) override
    {
        return Quiet([&] { return FrameContainer::OnChannelFunctionChanged(a, b); });
    }
    HRESULT OnNavigation(BSTR a, BSTR b) override { return Quiet([&] { return FrameContainer::OnNavigation(a, b); }); }
    HRESULT OnStatusChanged(BSTR a) override { return Quiet([&] { return FrameContainer::OnStatusChanged(a); }); }
    HRESULT OnOnlineStateChanged(BSTR a, VARIANT_BOOL b) override
    {
        return Quiet([&] { return FrameContainer::OnOnlineStateChanged(a, b); });
    }
    HRESULT OnPreparedToRelease(BSTR a) override { return Quiet([&] { return FrameContainer::OnPreparedToRelease(a); }); }
    HRESULT OnPreparedToReleaseCommunication(BSTR a) override
    {
        return Quiet([&] { return FrameContainer::OnPreparedToReleaseCommunication(a); });
    }
    HRESULT OnInvokedFunctionFinished(BSTR a, VARIANT_BOOL b) override
    {
        return Quiet([&] { return FrameContainer::OnInvokedFunctionFinished(a, b); });
    }

    // A request that fails in the base class still fails here, because Quiet hands back the
    // HRESULT of call() unchanged.
    HRESULT UserDialog(BSTR a, BSTR b, BSTR* c) override { return Quiet([&] { return FrameContainer::UserDialog(a, b, c); }); }

    HRESULT OpenActiveXControlRequest(BSTR a, BSTR b, VARIANT_BOOL* c) override
    {
        return Quiet([&] { return FrameContainer::OpenActiveXControlRequest(a, b, c); });
    }
    HRESULT CloseActiveXControlRequest(BSTR a, VARIANT_BOOL* b) override
    {
        return Quiet([&] { return FrameContainer::CloseActiveXControlRequest(a, b); });
    }

    // Transaction and audit-trail callbacks are wrapped like the rest, so a transaction the DTM
    // opens or closes never runs out of memory on the frame's side.
    HRESULT OnStartTransaction(BSTR a, VARIANT_BOOL* b) override { return Quiet([&] { return FrameContainer::OnStartTransaction(a, b); }); }
    HRESULT OnAuditTrailEvent(BSTR a, BSTR b) override { return Quiet([&] { return FrameContainer::OnAuditTrailEvent(a, b); }); }
    HRESULT OnEndTransaction(BSTR a, VARIANT_BOOL* b) override { return Quiet([&] { return FrameContainer::OnEndTransaction(a, b); }); }

    // GetDtmForSystemTag and ReleaseDtmForSystemTag are among these, so handing out a partner DTM
    // and taking it back never fail themselves. Any imbalance between their calls therefore comes
    // from the DTM alone.
    HRESULT GetChildNodes(BSTR a, BSTR b, BSTR* c) override { return Quiet([&] { return FrameContainer::GetChildNodes(a, b, c); }); }
    HRESULT GetParentNodes(BSTR a, BSTR* b) override { return Quiet([&] { return FrameContainer::GetParentNodes(a, b); }); }
    HRESULT GetDtmInfoList(BSTR* a) override { return Quiet([&] { return FrameContainer::GetDtmInfoList(a); }); }
    HRESULT GetChannelNodes(BSTR a, BSTR* b) override { return Quiet([&] { return FrameContainer::GetChannelNodes(a, b); }); }
    HRESULT GetDtmForSystemTag(BSTR a, IUnknown** b) override { return Quiet([&] { return FrameContainer::GetDtmForSystemTag(a, b); }); }
    HRESULT CreateChild(BSTR a, BSTR b, BSTR* c) override { return Quiet([&] { return FrameContainer::CreateChild(a, b, c); }); }
    HRESULT DeleteChild(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Quiet([&] { return FrameContainer::DeleteChild(a, b, c); }); }
    HRESULT ReleaseDtmForSystemTag(BSTR a, VARIANT_BOOL* b) override
    {
        return Quiet([&] { return FrameContainer::ReleaseDtmForSystemTag(a, b); });
    }

private:
    // The lambdas passed in capture by reference, so call() works on the caller's own arguments
    // and out-pointers.
    template <class Call>
    static HRESULT Quiet(Call call)
    {
        // The scope saves this thread's remaining countdown and sets it to zero; its destructor
        // restores it after call() returns or throws. For example, after FailNth(5) the DTM
        // allocates twice (3 left), then a callback allocates ten times without counting down;
        // back in the DTM, 3 are still left, so its third further allocation fails. A thread armed
        // with FailNthOfThread is not covered by this scope.
        const failing_allocation::NoFailures quiet;
        return call();
    }
};

}  // namespace k7140::test
