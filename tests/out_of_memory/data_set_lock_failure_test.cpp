// A request for the frame's lock of the data set that runs out of memory: the lock is held only
// with the open view told that it may edit; otherwise the request fails, the lock is back with
// the frame and the view stays read-only, and the next request takes it. The k-th allocation
// of the frame's thread fails for each k; the frame and the view never fail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dtm/channel_test_dtm.h"
#include "dtm/quortex_6620_revision_2.h"
#include "dtm/data_set_lock.h"
#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IServiceCommand.h"
#include "lib/stand_in_user_interface.h"
#include "out_of_memory/dtm_sweep_frame.h"
#include "out_of_memory/failing_allocation.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

// The frame's stand-in view, whose own work never fails.
class QuietView : public frame::StandInUserInterface {
public:
    using frame::StandInUserInterface::StandInUserInterface;
    HRESULT HostNotify(VARIANT code, VARIANT data) override
    {
        const fa::NoFailures quiet;
        return StandInUserInterface::HostNotify(code, data);
    }
    HRESULT SetDtmState(LONG state) override
    {
        const fa::NoFailures quiet;
        return StandInUserInterface::SetDtmState(state);
    }
    HRESULT HostMessage(VARIANT code, BSTR text, VARIANT data) override
    {
        const fa::NoFailures quiet;
        return StandInUserInterface::HostMessage(code, text, data);
    }
    HRESULT ExecuteCommand(VARIANT command, VARIANT* result) override
    {
        const fa::NoFailures quiet;
        return StandInUserInterface::ExecuteCommand(command, result);
    }
    // The last editing notification heard: "-1" may edit, "0" read-only, empty none.
    std::u16string Editable() const
    {
        const fa::NoFailures quiet;
        // Only the text of the last HostNotify with code 9994 is kept, so a read-only notice heard
        // after an edit notice overrides it.
        std::u16string last;
        for (const frame::HeardCall& call : Heard())
            if (call.method == "HostNotify" && call.code == 9994)
                last = call.text;
        return last;
    }
};

// Exposes the protected Members() so the test can read the lock state and the worker, and set
// lockedByFrame.
class LockTestDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
};

// A DTM with memory enough for its frame, with one view open that edits the data set.
struct LockDtm {
    // Everything here runs before the test calls FailNth: the container, the state, Environment,
    // InitNew and the view's Init all have memory enough, so a sweep's failures fall only in the
    // request it makes afterwards.
    LockDtm()
    {
        ComObject<LockTestDtm>* object = nullptr;
        EXPECT_EQ(S_OK, ComObject<LockTestDtm>::CreateInstance(&object));
        dtm.Attach(static_cast<IDtm*>(object));
        self = object;
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComObject<QuietFrame>* quiet = nullptr;
        EXPECT_EQ(S_OK, ComObject<QuietFrame>::CreateInstance(&quiet, frame, settings));
        container.Attach(static_cast<IFdtContainer*>(quiet));
        self->SetState(kStateNewDataSet);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(S_OK, dtm->Environment(ScopedBstr(u"TT 101").Get(), container.Get(), &ok));
        EXPECT_EQ(S_OK, dtm->InitNew(ScopedBstr(kDeviceType).Get(), &ok));
        ComObject<QuietView>* created = nullptr;
        EXPECT_EQ(S_OK, ComObject<QuietView>::CreateInstance(&created, frame::StandInSettings()));
        viewObject.Attach(static_cast<IDtmActiveXControl*>(created));
        view = created;
        EXPECT_EQ(S_OK, viewObject->Init(ScopedBstr(u"VIEW-1").Get(), ScopedBstr(u"").Get(), dtm.Get(), &ok));
    }
    // The view is released first, then the worker thread is stopped, so no worker thread is left
    // running when the member ComPtrs let go of the DTM.
    ~LockDtm()
    {
        VARIANT_BOOL released = VARIANT_FALSE;
        viewObject->PrepareToRelease(&released);
        self->M().worker.StopWorkerThread();
    }
    HRESULT Command4()
    {
        ComPtr<IServiceCommand> command;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(command.GetAddressOf())));
        return command->ExecuteCommand(ScopedVariant(LONG{4}), ScopedVariant());
    }
    // Folds both kinds of refusal into one HRESULT: a failed call passes its own code through,
    // success with VARIANT_FALSE becomes E_FAIL, and only success with VARIANT_TRUE gives S_OK.
    HRESULT FrameUnlocked()
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        ComPtr<IFdtEvents> events;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(events.GetAddressOf())));
        const HRESULT hr = events->OnUnlockDataSet(ScopedBstr(u"TT 101").Get(), ScopedBstr(u"other").Get(), &result);
        return FAILED(hr) || result == VARIANT_FALSE ? (FAILED(hr) ? hr : E_FAIL) : S_OK;
    }

    std::shared_ptr<frame::CallLog> frame = std::make_shared<frame::CallLog>();
    ComPtr<IDtm> dtm;
    LockTestDtm* self = nullptr;
    ComPtr<IFdtContainer> container;
    ComPtr<IDtmActiveXControl> viewObject;
    QuietView* view = nullptr;
};

class DataSetLockFailure : public ChannelTest {};

TEST_F(DataSetLockFailure, ARequestThatRunsOutOfMemoryHoldsTheLockOnlyWithTheViewToldItMayEdit)
{
    struct Row {
        const char* name;
        std::function<HRESULT(LockDtm&)> request;
    };
    const Row rows[] = {
        {"the view asks for the lock", [](LockDtm& d) { return d.Command4(); }},
        {"the frame says another holder let go",
         [](LockDtm& d) {
             // Set on each fresh LockDtm before the notice, since this row is the frame telling of
             // another holder; the failure branch clears it again before retrying through
             // Command4.
             d.self->M().lockedByFrame = true;
             return d.FrameUnlocked();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::size_t allocations = 0;
        {
            LockDtm d;
            // The allocations of one request with memory enough bound the sweep: if it makes 30, k
            // runs 1 to 30 and each of them fails once, each on a new LockDtm.
            const std::size_t counted = fa::AllocationCount();
            ASSERT_EQ(S_OK, row.request(d));
            allocations = fa::AllocationCount() - counted;
            // The baseline must hold the lock with the view's last notice "-1"; every later point
            // is judged against this pairing.
            ASSERT_TRUE(DataSetLockHeld(d.self->M()));
            ASSERT_EQ(u"-1", d.view->Editable());
        }
        for (std::size_t k = 1; k <= allocations; ++k) {
            // A new LockDtm for each k, built before FailNth, so allocation k counts from the
            // start of the request alone.
            LockDtm d;
            fa::FailNth(k);
            const HRESULT hr = row.request(d);
            fa::StopFailing();
            // Success must come with both halves: the DTM holds the lock and the view has been
            // told it may edit.
            if (hr == S_OK) {
                EXPECT_TRUE(DataSetLockHeld(d.self->M())) << "k " << k;
                EXPECT_EQ(u"-1", d.view->Editable()) << "k " << k << ": the lock held, the view not told";
            } else {
                // Failure must undo both halves: the DTM holds no lock, the frame counts no lock
                // kept, and the view's last notice is anything but "-1".
                EXPECT_FALSE(DataSetLockHeld(d.self->M())) << "k " << k << std::hex << ": " << hr;
                EXPECT_EQ(0, d.frame->LocksHeld()) << "k " << k << ": the frame's lock kept by a failed request";
                EXPECT_NE(u"-1", d.view->Editable()) << "k " << k;
                // Cleared so the retry starts from the state the first row's request starts from;
                // that request must then take the lock and tell the view.
                d.self->M().lockedByFrame = false;
                EXPECT_EQ(S_OK, d.Command4()) << "k " << k;
                EXPECT_TRUE(DataSetLockHeld(d.self->M())) << "k " << k;
                EXPECT_EQ(u"-1", d.view->Editable()) << "k " << k << ": the next request did not tell the view";
            }
            // The first failing k ends the row's sweep, so one fault does not report once for
            // every later point.
            if (HasFailure())
                break;  // one point tells; the rest would repeat it
        }
    }
}

}  // namespace
}  // namespace k7140::test
