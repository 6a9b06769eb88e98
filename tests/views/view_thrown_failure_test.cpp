// The views when a step throws part way, as one does where memory runs out: a start is undone
// as a failed one, a release answers as a failed one every time, an OK or Apply whose page
// throws keeps the view open as a failed apply does, and the frame's close lets the pages and
// the DTM go whatever threw on its way.
#include <new>

#include "view_fixture.h"
#include "xml/variant_id.h"

namespace k7140::test {
namespace {

// A DTM one of whose calls throws.
enum class Throwing { Nothing, Lock, Unregister, Question, FunctionSwitch, UploadEnd };

class ThrowingDtm : public ViewFakeDtm {
public:
    Throwing throws = Throwing::Nothing;

    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override
    {
        ULONG number = 0;
        ThrowIf(throws == Throwing::Lock && SUCCEEDED(VariantToULong(command, &number)) && number == 4);
        return ViewFakeDtm::ExecuteCommand(command, data);
    }
    HRESULT UnregisterUserInterface(BSTR invokeId) override
    {
        ThrowIf(throws == Throwing::Unregister);
        return ViewFakeDtm::UnregisterUserInterface(invokeId);
    }
    HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) override
    {
        ThrowIf(throws == Throwing::Question);
        return ViewFakeDtm::ShowUserMessage(text, title, style, button);
    }
    HRESULT EnableFunction(LONG functionId, BOOL enable) override
    {
        ThrowIf(throws == Throwing::FunctionSwitch);
        return ViewFakeDtm::EnableFunction(functionId, enable);
    }
    HRESULT StopOnlineParamUpload() override
    {
        ThrowIf(throws == Throwing::UploadEnd);
        return ViewFakeDtm::StopOnlineParamUpload();
    }

private:
    static void ThrowIf(bool now)
    {
        if (now)
            throw std::bad_alloc();
    }
};

class ViewThrownFailure : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ComObject<ThrowingDtm>* object = nullptr;
        ASSERT_EQ(S_OK, ComObject<ThrowingDtm>::CreateInstance(&object));
        dtm.Attach(object);
        dtm->frameContainer = fake->frameContainer;
    }
    void TearDown() override
    {
        // A view left registered holds the DTM, the DTM the view.
        dtm->registered.clear();
        ViewTest::TearDown();
        dtm.Reset();
    }

    // Creates a view of clsid and starts it with the throwing DTM.
    HRESULT OpenWithThrowing(REFCLSID clsid, const std::u16string& call, VARIANT_BOOL* started)
    {
        control = Create(clsid);
        return control->Init(ScopedBstr(kInvokeId), ScopedBstr(call), dtm->Fdt(), started);
    }
    void MakeDirty(LONG index)
    {
        static_cast<ParameterPage*>(static_cast<PropertyPageBase*>(Host().Page(index)))->SetDirty(TRUE);
    }
    void Click(int id)
    {
        SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }

    ComPtr<ComObject<ThrowingDtm>> dtm;
};

// The lock, the start's last step, throws: the start is undone as a failed one, and nothing of
// it stays with the DTM (the view's and the pages' registrations, the function switched off).
TEST_F(ViewThrownFailure, AStartThatThrowsIsUndone)
{
    dtm->throws = Throwing::Lock;
    VARIANT_BOOL started = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, OpenWithThrowing(CLSID_IconView, OfflineParameterizeCall(), &started));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_TRUE(dtm->registered.empty());
    EXPECT_EQ(0, dtm->openViews);
    EXPECT_TRUE(dtm->functionEnabled[kOfflineParameterizeFunction]);
    CloseFromFrame();
    EXPECT_EQ(0u, lastReleaseCount);
}

// The unregistration throws: the release has failed, and every later one answers so.
TEST_F(ViewThrownFailure, AReleaseThatThrowsAnswersAsAFailedOneEveryTime)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenWithThrowing(CLSID_TableView, FunctionCall(150), &started));
    ASSERT_EQ(VARIANT_TRUE, started);
    dtm->throws = Throwing::Unregister;
    for (int call = 0; call < 2; ++call) {
        VARIANT_BOOL released = VARIANT_TRUE;
        EXPECT_EQ(E_OUTOFMEMORY, control->PrepareToRelease(&released));
        EXPECT_EQ(VARIANT_FALSE, released);
    }
}

// A page's Apply throws under OK and under Apply: the apply has failed at that page, which
// stays dirty; OK leaves the view open with no close in progress, Apply goes back on.
TEST_F(ViewThrownFailure, AnApplyThatThrowsHasFailedAtItsPage)
{
    ASSERT_EQ(S_OK, Open(FunctionCall(150), nullptr, CLSID_TestHostView));
    Steering().duringApply = [](int) { throw std::bad_alloc(); };
    MakeDirty(1);
    Click(kHostOk);
    PumpPosted();
    EXPECT_EQ(0, closedByFrame);
    EXPECT_FALSE(Host().CloseInProgress());
    EXPECT_EQ(S_OK, Host().Page(1)->IsPageDirty());

    MakeDirty(2);
    ASSERT_TRUE(IsWindowEnabled(Item(kHostApply)));
    Click(kHostApply);
    EXPECT_TRUE(IsWindowEnabled(Item(kHostApply)));
    EXPECT_EQ(S_OK, Host().Page(1)->IsPageDirty());
    Steering().duringApply = nullptr;
}

// The frame lets the view go while a page applies, and the unregistration it waits for throws
// as the apply ends: the process goes on, and the release stays answered as it was.
TEST_F(ViewThrownFailure, AReleaseHeldForAnApplyMayThrowAsTheApplyEnds)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenWithThrowing(CLSID_TestHostView, FunctionCall(150), &started));
    MakeDirty(0);
    Steering().duringApply = [this](int) {
        CloseFromFrame();
        dtm->throws = Throwing::Unregister;
    };
    Click(kHostOk);
    Steering().duringApply = nullptr;
    dtm->throws = Throwing::Nothing;
    EXPECT_EQ(S_OK, closeAnswer);
    EXPECT_EQ((std::vector<int>{0}), Steering().applied);
}

// The frame closes a view while something on the way throws (the IconView's store of a page
// or its function switch, the Parametrization's question or its end of the upload): the pages
// are closed, the view and the pages unregistered, everything freed with the view.
TEST_F(ViewThrownFailure, TheFramesCloseLetsEverythingGoWhateverThrows)
{
    struct Case {
        const char* what;
        CLSID view;
        LONG function;
        bool pageStoreThrows;
        Throwing throws;
    };
    const Case cases[] = {
        {"a page's store", CLSID_IconView, 150, true, Throwing::Nothing},
        {"the function switch", CLSID_IconView, 150, false, Throwing::FunctionSwitch},
        {"the question", CLSID_Parametrization, 149, false, Throwing::Question},
        {"the end of the upload", CLSID_Parametrization, 149, false, Throwing::UploadEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(S_OK, OpenWithThrowing(c.view, FunctionCall(c.function), &started));
        ASSERT_EQ(VARIANT_TRUE, started);
        MakeDirty(0);
        dtm->throws = c.throws;
        if (c.pageStoreThrows)
            Steering().duringApply = [](int) { throw std::bad_alloc(); };
        CloseFromFrame();
        Steering().duringApply = nullptr;
        dtm->throws = Throwing::Nothing;
        EXPECT_EQ(S_OK, closeAnswer);
        EXPECT_TRUE(dtm->registered.empty());
        EXPECT_EQ(0u, lastReleaseCount);
        EXPECT_EQ(0, Steering().alive);
        EXPECT_EQ(0, DeviceSteering().alive);
    }
}

}  // namespace
}  // namespace k7140::test
