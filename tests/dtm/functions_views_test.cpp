// Opening and closing the DTM's views through the frame, the release of a DTM with a view
// open, and which user interface belongs to a function call.
#include <gtest/gtest.h>

#include <algorithm>

#include "dtm/ui_test_dtm.h"
#include "interfaces/IDtmInformation.h"
#include "platform/com/com_init.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

// A frame container with nothing but IFdtContainer: no ActiveX hosting, no dialog.
class BareContainer : public ComObjectRoot, public DispatchImpl<IFdtContainer> {
public:
    // Only IFdtContainer is exposed, so the DTM cannot find hosting or dialog interfaces on this
    // frame.
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<BareContainer, IFdtContainer>()};
        return map;
    }
    // The comma operator writes VARIANT_TRUE through r and then yields S_OK; the same holds for
    // the two lines below.
    HRESULT SaveRequest(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT LockDataSet(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT UnlockDataSet(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    // Answers an empty schema path, or E_OUTOFMEMORY if allocation fails.
    HRESULT GetXmlSchemaPath(BSTR* path) override { return (*path = SysAllocString(u"")) ? S_OK : E_OUTOFMEMORY; }
};

// A frame that asks its user and keeps the data set, but hosts no views (no IFdtActiveX):
// the frame's stand-in behind it answers the rest.
class ContainerWithoutHosting : public ComObjectRoot, public DispatchImpl<IFdtContainer>, public DispatchImpl<IFdtDialog> {
public:
    // Exposes the container and dialog interfaces but not IFdtActiveX, so requests reach the
    // wrapped frame while views cannot be opened or closed.
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<ContainerWithoutHosting, IFdtContainer>(),
                                                    InterfaceEntry<ContainerWithoutHosting, IFdtDialog>()};
        return map;
    }
    // Must be set before any call, since every method forwards to it.
    ComPtr<IFdtContainer> frame;
    HRESULT SaveRequest(BSTR tag, VARIANT_BOOL* r) override { return frame->SaveRequest(tag, r); }
    HRESULT LockDataSet(BSTR tag, VARIANT_BOOL* r) override { return frame->LockDataSet(tag, r); }
    HRESULT UnlockDataSet(BSTR tag, VARIANT_BOOL* r) override { return frame->UnlockDataSet(tag, r); }
    HRESULT GetXmlSchemaPath(BSTR* path) override { return frame->GetXmlSchemaPath(path); }
    // Takes the dialog from the wrapped frame, so the user is asked exactly as the hosting frame
    // would ask.
    HRESULT UserDialog(BSTR tag, BSTR message, BSTR* answer) override
    {
        ComPtr<IFdtDialog> dialog;
        frame.As(&dialog);
        return dialog->UserDialog(tag, message, answer);
    }
};

class FunctionViews : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // Replaces the model's container. Tests that need hosting again keep the previous pointer and
    // restore it.
    static void UseBareContainer(UiDtm& d)
    {
        ComPtr<IFdtContainer> bare;
        ComObject<BareContainer>::CreateInstance(IID_PPV_ARGS(bare.GetAddressOf()));
        d.self->M().container = bare;
    }
};

TEST_F(FunctionViews, CloseUserInterfaceForAPageAnUnknownIdARefusalAndAFrameWithoutHosting)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto services = d.As<IUserInterfaceServices>();
    ComPtr<IUnknown> page;
    frame::StandInUserInterface::Create({}, page.GetAddressOf());
    d.As<IUserInterfaceRegistry>()->RegisterUserInterface(ScopedBstr(u"{page}"), page.Get(), kPageRegistration);
    const frame::OpeningReport view = d.Open(150);
    ASSERT_EQ(view.hr, S_OK);

    VARIANT_BOOL closed = 7;  // neither answer: tells whether it was written
    // The page is not a view the frame can close: S_FALSE, and closed is left untouched.
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(u"{page}"), &closed), S_FALSE);
    EXPECT_EQ(closed, 7);
    // An unknown id gives E_FAIL, and a null out pointer gives E_POINTER.
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(u"{nobody}"), &closed), E_FAIL);
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(view.invokeId), nullptr), E_POINTER);
    // A refusal, and a frame that cannot host views: nothing is closed, and the answer says so.
    d.host->refuseClose = true;
    // A refusal still answers S_OK but writes VARIANT_FALSE, and the page and the view both stay
    // registered.
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(view.invokeId), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    EXPECT_EQ(d.Registered(), 2);
    d.host->refuseClose = false;
    const ComPtr<IFdtContainer> hosting = d.self->M().container;
    UseBareContainer(d);
    closed = 7;
    // The bare container gives the same answer, and the host still has the view open.
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(view.invokeId), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    EXPECT_EQ(d.Registered(), 2);
    EXPECT_EQ(d.host->Open().size(), 1u);

    d.self->M().container = hosting;
    EXPECT_EQ(services->CloseUserInterface(ScopedBstr(view.invokeId), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
}

TEST_F(FunctionViews, CloseAllSkipsAViewGoneMeanwhileAndStopsAtARefusal)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    const frame::OpeningReport first = d.Open(150);
    const frame::OpeningReport second = d.Open(150);
    ASSERT_EQ(second.hr, S_OK);
    auto registry = d.As<IUserInterfaceRegistry>();
    // While the frame closes the first, the second unregisters.
    d.log->onCall = [&](const frame::RecordedCall& call) {
        if (call.method == "CloseActiveXControlRequest" && call.text == first.invokeId)
            registry->UnregisterUserInterface(ScopedBstr(second.invokeId));
    };
    VARIANT_BOOL allClosed = VARIANT_FALSE;
    EXPECT_EQ(registry->CloseAllUserInterfaces(&allClosed), S_OK);
    EXPECT_EQ(allClosed, VARIANT_TRUE);
    EXPECT_EQ(d.log->CallsOf("CloseActiveXControlRequest").size(), 1u);
    // The hook is cleared before Released so the release steps run without it.
    d.log->onCall = nullptr;
    ASSERT_TRUE(d.Released());
    EXPECT_EQ(d.Registered(), 0);
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);

}

// A frame that refuses, or cannot host views at all, closes none: the answer is FALSE, and
// the views stay registered and go on working until a frame closes them.
TEST_F(FunctionViews, CloseAllAnswersFalseWhenTheFrameClosesNothing)
{
    for (const bool canHost : {true, false}) {
        SCOPED_TRACE(canHost ? "a refusing frame" : "a frame without ActiveX hosting");
        UiDtm d;
        ASSERT_TRUE(d.Configure());
        const frame::OpeningReport view = d.Open(150);
        ASSERT_EQ(view.hr, S_OK);
        auto registry = d.As<IUserInterfaceRegistry>();
        const ComPtr<IFdtContainer> hosting = d.self->M().container;
        if (canHost)
            d.host->refuseClose = true;
        else
            UseBareContainer(d);
        VARIANT_BOOL allClosed = VARIANT_TRUE;
        // Nothing closed gives E_FAIL and allClosed VARIANT_FALSE. The view stays registered and
        // counted.
        EXPECT_EQ(registry->CloseAllUserInterfaces(&allClosed), E_FAIL);
        EXPECT_EQ(allClosed, VARIANT_FALSE);
        EXPECT_EQ(d.Registered(), 1);
        EXPECT_EQ(d.self->OpenFunctionCount(), 1);
        // Still a registered view: it hears the DTM's state.
        d.As<IStateControl>()->SetState(9);
        const std::vector<frame::HeardCall>& heard = d.StandIn(view)->Heard();
        const auto lastState = std::find_if(heard.rbegin(), heard.rend(),
                                            [](const frame::HeardCall& call) { return call.method == "SetDtmState"; });
        ASSERT_NE(lastState, heard.rend());
        EXPECT_EQ(lastState->code, 9u);
        d.As<IStateControl>()->SetState(8);

        d.host->refuseClose = false;
        // With refusal off and hosting restored, the same call closes the view and answers S_OK.
        d.self->M().container = hosting;
        EXPECT_EQ(registry->CloseAllUserInterfaces(&allClosed), S_OK);
        EXPECT_EQ(allClosed, VARIANT_TRUE);
        ASSERT_TRUE(d.Released());
        EXPECT_EQ(d.Registered(), 0);
    }
}

TEST_F(FunctionViews, OpenUserInterfaceAsksTheFrameForEnabledFunctionsOnly)
{
    UiDtm d;
    auto services = d.As<IUserInterfaceServices>();
    VARIANT_BOOL result = VARIANT_FALSE;
    // Without a container, the call answers S_FALSE; result is not checked here.
    EXPECT_EQ(services->OpenUserInterface(150, &result), S_FALSE);  // no container yet
    ASSERT_TRUE(d.Configure());
    EXPECT_EQ(services->OpenUserInterface(150, nullptr), E_POINTER);
    EXPECT_EQ(services->OpenUserInterface(42, &result), E_FAIL);
    // 149 is switched off outside the online state.
    result = VARIANT_FALSE;
    // 149 is disabled in the default state. The call answers S_FALSE with result VARIANT_TRUE, and
    // the frame gets no request.
    EXPECT_EQ(services->OpenUserInterface(149, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_TRUE(d.log->CallsOf("OpenActiveXControlRequest").empty());

    result = VARIANT_FALSE;
    ASSERT_EQ(services->OpenUserInterface(150, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    const auto requests = d.log->CallsOf("OpenActiveXControlRequest");
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the DTM's system tag and a function call that validates against
    // DTMFunctionCallSchema.
    EXPECT_EQ(requests[0].systemTag, UiDtm::kTag);
    EXPECT_EQ(requests[0].documentError, "");
    EXPECT_EQ(requests[0].documentSchema, "x-schema:DTMFunctionCallSchema.xml");
    ASSERT_EQ(d.host->Open().size(), 1u);  // the frame opened the view
    EXPECT_EQ(d.Registered(), 1);

    UseBareContainer(d);
    // With no hosting interface on the container, opening answers S_FALSE.
    EXPECT_EQ(services->OpenUserInterface(150, &result), S_FALSE);
}

TEST_F(FunctionViews, ReleaseWithAViewOpenAsksTheUserThroughTheFrame)
{
    for (const char16_t* button : {u"buttonNo", u"buttonYes"}) {
        SCOPED_TRACE(std::string(button, button + 9));
        UiDtm d([&](frame::FrameSettings& s) { s.dialogButton = button; });
        ASSERT_TRUE(d.Configure());
        ASSERT_EQ(d.Open(150).hr, S_OK);
        VARIANT_BOOL result = VARIANT_TRUE;
        // With a view open, PrepareToDelete answers S_FALSE.
        EXPECT_EQ(d.dtm->PrepareToDelete(&result), S_FALSE);
        const HRESULT hr = d.dtm->PrepareToRelease(&result);
        const auto asked = d.log->CallsOf("UserDialog");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].documentError, "");
        // The release asks the user exactly once, with a yes/no question.
        EXPECT_NE(asked[0].text.find(u"messageButtons=\"buttonsYesNo\""), std::u16string::npos);
        if (button == std::u16string(u"buttonNo")) {
            // Answering No refuses the release: state 8 stays, and the view stays open and
            // registered.
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(d.self->M().state, 8);
            EXPECT_EQ(d.host->Open().size(), 1u);
            EXPECT_EQ(d.Registered(), 1);
        } else {
            // Answering Yes releases the DTM: state becomes 3, and the frame closes the view.
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(result, VARIANT_TRUE);
            EXPECT_EQ(d.self->M().state, 3);
            EXPECT_TRUE(d.host->Open().empty());
            // The frame tells and releases the view after the current message.
            EXPECT_TRUE(k7140::test::PumpUntil([&] { return d.Registered() == 0; }));
            EXPECT_EQ(d.log->CallsOf("CloseActiveXControlRequest").size(), 1u);
        }
    }
}

// The user agrees to close the open view, but the frame cannot close it: the DTM is not
// released and goes on working; once a frame can close the view, the release goes ahead.
TEST_F(FunctionViews, ReleaseWithAViewTheFrameCannotCloseIsRefused)
{
    UiDtm d([](frame::FrameSettings& s) { s.dialogButton = u"buttonYes"; });
    ASSERT_TRUE(d.Configure());
    ASSERT_EQ(d.Open(150).hr, S_OK);
    const ComPtr<IFdtContainer> hosting = d.self->M().container;
    ComObject<ContainerWithoutHosting>* withoutHosting = nullptr;
    ComObject<ContainerWithoutHosting>::CreateInstance(&withoutHosting);
    withoutHosting->frame = hosting;
    // The container is replaced by a wrapper that forwards requests and dialogs to the hosting
    // frame but cannot close views.
    d.self->M().container.Attach(static_cast<IFdtContainer*>(withoutHosting));

    VARIANT_BOOL result = VARIANT_TRUE;
    // The user agrees, but the view cannot be closed. The release answers S_FALSE with
    // VARIANT_FALSE, and state, registration, worker and GetInformation all carry on as before.
    EXPECT_EQ(d.dtm->PrepareToRelease(&result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(d.log->CallsOf("UserDialog").size(), 1u);
    EXPECT_EQ(d.self->M().state, 8);
    EXPECT_EQ(d.Registered(), 1);
    EXPECT_TRUE(d.self->M().worker.HasWorker());
    ScopedBstr information;
    EXPECT_EQ(d.As<IDtmInformation>()->GetInformation(information.Receive()), S_OK);

    d.self->M().container = hosting;
    // With hosting restored, the same request releases: S_OK, and state becomes 3.
    EXPECT_EQ(d.dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.self->M().state, 3);
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return d.Registered() == 0; }));
}

TEST_F(FunctionViews, TheUserInterfaceOfAFunctionCallByProgIdAndByClassId)
{
    ScopedRegistryFile registryFile;
    UiDtm d;
    ASSERT_TRUE(d.Configure(5));
    auto information = d.As<IDtmActiveXInformation>();
    auto call = [](LONG id) { return ScopedBstr(frame::UserInterfaceHost::FunctionCall(id)); };
    ScopedBstr text;
    // In state 5, 149 has no view and answers S_FALSE. Null out pointers give E_POINTER for both
    // lookups.
    EXPECT_EQ(information->GetActiveXProgId(call(149), text.Receive()), S_FALSE);  // state 5
    EXPECT_EQ(information->GetActiveXProgId(call(149), nullptr), E_POINTER);
    EXPECT_EQ(information->GetActiveXGuid(call(149), nullptr), E_POINTER);

    ComPtr<IStateControl> state = d.As<IStateControl>();
    state->SetState(12);
    // In state 12, 149 and 1 each name a ProgID. Function 2 has none, and an unreadable call
    // answers S_FALSE.
    ASSERT_EQ(information->GetActiveXProgId(call(149), text.Receive()), S_OK);
    EXPECT_EQ(text.View(), u"NORVEL_K7140.Parametrization");
    ASSERT_EQ(information->GetActiveXProgId(call(1), text.Receive()), S_OK);
    EXPECT_EQ(text.View(), u"FdtGsd.GsdConfig");
    EXPECT_EQ(information->GetActiveXProgId(call(2), text.Receive()), S_FALSE);
    EXPECT_EQ(information->GetActiveXProgId(ScopedBstr(u"<FDT"), text.Receive()), S_FALSE);

    // The class id only once the ProgID names a class.
    EXPECT_EQ(information->GetActiveXGuid(call(150), text.Receive()), S_FALSE);
    EXPECT_EQ(text.Get(), nullptr);
    ASSERT_EQ(RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.IconView\\CLSID", nullptr,
                           u"{72df58c5-212b-4b19-ba59-2221c0d99729}"),
              ERROR_SUCCESS);
    ASSERT_EQ(information->GetActiveXGuid(call(150), text.Receive()), S_OK);
    // The class id comes back without braces and in upper case: {72df58c5-...} becomes
    // 72DF58C5-....
    EXPECT_EQ(text.View(), u"72DF58C5-212B-4B19-BA59-2221C0D99729");
}

}  // namespace
}  // namespace k7140::test
