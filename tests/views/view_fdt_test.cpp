// The views' FDT face, on the IconView against the FakeDtm: Init and PrepareToRelease with
// their refusals (nothing of a failed start stays with the DTM), the function call's ids and
// phases, host commands 1 and 16, and the close request.
#include <algorithm>

#include "platform/ui/gdi.h"
#include "view_fixture.h"
#include "xml/application_id.h"

namespace k7140::test {
namespace {

class ViewFdt : public ViewTest {
protected:
    // What a failed or ended start must leave: nothing registered, no open view, no lock,
    // "Offline Parameterize" enabled.
    void ExpectNothingLeft(const std::string& what)
    {
        SCOPED_TRACE(what);
        EXPECT_TRUE(fake->registered.empty());
        EXPECT_EQ(0, fake->openViews);
        EXPECT_FALSE(fake->dataSetLocked);
        EXPECT_TRUE(fake->functionEnabled[150]);
    }

    std::vector<ULONG> Command16(IPageCommands* commands)
    {
        ScopedVariant command(ULONG{16});
        ScopedVariant result;
        EXPECT_EQ(S_OK, commands->ExecuteCommand(command.Get(), result.Receive()));
        std::vector<ULONG> ids;
        EXPECT_EQ(VT_ARRAY | VT_UI4, result.type());
        if (result.type() != (VT_ARRAY | VT_UI4))
            return ids;
        SAFEARRAY* array = result.Get().parray;
        for (ULONG index = 0; index < array->rgsabound[0].cElements; ++index)
            ids.push_back(static_cast<const ULONG*>(array->pvData)[index]);
        return ids;
    }
};

TEST_F(ViewFdt, StartedOnceWithTheRegistryAndTheLock)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(OfflineParameterizeCall(), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    EXPECT_TRUE(fake->Has("RegisterUserInterface " + WideToAnsi(kInvokeId) + " 0"));
    EXPECT_EQ(1, fake->openViews);
    EXPECT_TRUE(fake->dataSetLocked);
    EXPECT_FALSE(fake->functionEnabled[150]);
    EXPECT_EQ(150, Icon().FunctionId());
    EXPECT_EQ(10, Icon().ApplicationId());

    // A second Init, whatever its arguments, changes nothing.
    started = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, control->Init(ScopedBstr(u"other"), ScopedBstr(FunctionCall(149)), fake->Fdt(), &started));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_EQ(1, fake->openViews);
    EXPECT_EQ(150, Icon().FunctionId());

    EXPECT_EQ(E_POINTER, control->Init(ScopedBstr(u"x"), ScopedBstr(u"y"), fake->Fdt(), nullptr));
    EXPECT_EQ(E_POINTER, control->PrepareToRelease(nullptr));

    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    ExpectNothingLeft("released");
    // A second release does no harm.
    released = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    ExpectNothingLeft("released twice");
}

// Each refusal of Init: S_FALSE with result false, and nothing of the start left behind;
// PrepareToRelease afterwards does no harm.
TEST_F(ViewFdt, EveryRefusedStartLeavesNothingBehind)
{
    struct Case {
        const char* what;
        std::function<void(ViewFakeDtm&)> arrange;
        std::u16string invokeId;
        std::u16string call;
        bool nullDtm;
        bool nullCall;
        HRESULT releaseAnswer;  // PrepareToRelease afterwards
    };
    const std::u16string good = OfflineParameterizeCall();
    const Case cases[] = {
        {"null DTM", nullptr, kInvokeId, good, true, false, E_FAIL},
        {"null invokeId", nullptr, u"", good, false, false, E_FAIL},
        {"null function call", nullptr, kInvokeId, good, false, true, E_FAIL},
        {"empty invokeId", nullptr, u"", good, false, false, E_FAIL},
        {"registration refused", [](ViewFakeDtm& f) { f.registerAnswer = E_FAIL; }, kInvokeId, good, false, false,
         S_OK},
        {"neither registry nor services",
         [](ViewFakeDtm& f) { f.switches.registry = f.switches.services = false; }, kInvokeId, good, false,
         false, S_OK},
        {"call not XML", nullptr, kInvokeId, u"<FDT", false, false, S_OK},
        {"call without a function id", nullptr, kInvokeId,
         u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\"><FDTFunctionCall/></FDT>", false,
         false, S_OK},
        {"no schema cache (no frame container)", [](ViewFakeDtm& f) { f.frameContainer.Reset(); }, kInvokeId, good,
         false, false, S_OK},
        {"a page that cannot be created", [](ViewFakeDtm&) { Steering().uncreatable = {4}; }, kInvokeId, good, false, false,
         S_OK},
        {"lock refused", [](ViewFakeDtm& f) { f.lockCommandAnswer = E_FAIL; }, kInvokeId, good, false, false, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->switches = FakeDtmSwitches{};
        fake->registerAnswer = S_OK;
        fake->lockCommandAnswer = S_OK;
        Steering().uncreatable.clear();
        ComPtr<IUnknown> container = fake->frameContainer;
        if (c.arrange)
            c.arrange(*fake);
        control = Create();
        VARIANT_BOOL started = VARIANT_TRUE;
        const bool nullInvokeId = std::string(c.what) == "null invokeId";
        EXPECT_EQ(S_FALSE, control->Init(nullInvokeId ? nullptr : ScopedBstr(c.invokeId).Get(),
                                         c.nullCall ? nullptr : ScopedBstr(c.call).Get(),
                                         c.nullDtm ? nullptr : fake->Fdt(), &started));
        EXPECT_EQ(VARIANT_FALSE, started);
        fake->switches = FakeDtmSwitches{};
        ExpectNothingLeft(c.what);
        VARIANT_BOOL released = VARIANT_TRUE;
        EXPECT_EQ(c.releaseAnswer, control->PrepareToRelease(&released));
        ExpectNothingLeft(std::string(c.what) + ", then released");
        control->PrepareToRelease(&released);
        fake->frameContainer = container;
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
    }
}

// A DTM without IUserInterfaceRegistry registers the view through IUserInterfaceServices and
// does not lock the data set; the view unregisters the same way.
TEST_F(ViewFdt, RegistrationThroughTheServices)
{
    fake->switches.registry = false;
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(OfflineParameterizeCall(), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    EXPECT_EQ(0u, fake->Count("ExecuteCommand 4"));
    EXPECT_FALSE(fake->dataSetLocked);
    // The pages register through the services too; the view under its invokeId.
    ASSERT_EQ(1, std::count_if(fake->registered.begin(), fake->registered.end(),
                               [](const FakeRegistration& entry) { return entry.id == kInvokeId; }));
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    EXPECT_TRUE(fake->registered.empty());
}

// The application id and the operation phase of the function call, by exact names.
TEST_F(ViewFdt, ApplicationIdsAndPhasesAsOneTable)
{
    struct Case {
        std::u16string attributes;
        std::u16string body;
        LONG applicationId;
        LONG phase;
    };
    const Case cases[] = {
        {u"", u"", 0, 0},
        {u"", u"<appId:ApplicationId applicationId=\"fdtOfflineParameterize\"/>", 10, 0},
        {u"", u"<appId:ApplicationId applicationId=\"fdtAdjustSetValue\"/>", 1, 0},
        {u"", u"<appId:ApplicationId applicationId=\"fdtOnlineParameterize\"/>", 12, 0},
        {u"ops:operationPhase=\"runtime\"", u"", 0, 4},
        {u"ops:operationPhase=\"engineering\"", u"", 0, 1},
        {u"ops:operationPhase=\"commissioning\"", u"", 0, 2},
        {u"ops:operationPhase=\"notSupported\"", u"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.attributes + c.body));
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(S_OK, Open(FunctionCall(150, c.attributes, c.body), &started));
        EXPECT_EQ(c.applicationId, Icon().ApplicationId());
        EXPECT_EQ(c.phase, Icon().OperationPhase());
        EXPECT_EQ(150, Icon().FunctionId());
        CloseFromFrame();
    }
    // The schema lets no other name through; the lookup is exact all the same.
    EXPECT_EQ(0, ApplicationIdNumber(u"FdtOfflineParameterize"));
    EXPECT_EQ(0, ApplicationIdNumber(u"fdtOfflineParameterize "));
}

// Command 1 is the function call exactly as given; 16 lists the ids of the eleven pages in
// list order, duplicates kept, from new instances of the classes, also before Init; a class
// that cannot be created adds nothing.
TEST_F(ViewFdt, HostCommandsOneAndSixteen)
{
    std::vector<ULONG> expected;
    for (const std::vector<LONG>& ids : StandInPageIds())
        for (LONG id : ids)
            expected.push_back(static_cast<ULONG>(id));
    ASSERT_EQ(2, std::count(expected.begin(), expected.end(), 317u));

    control = Create();
    ComPtr<IPageCommands> commands = Query<IPageCommands>();
    EXPECT_EQ(expected, Command16(commands.Get()));
    const int alive = Steering().alive;

    const std::u16string call = u"  " + OfflineParameterizeCall().substr(21) + u"  ";
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->Init(ScopedBstr(kInvokeId), ScopedBstr(call), fake->Fdt(), &started));
    ASSERT_EQ(VARIANT_TRUE, started);
    ScopedVariant one(LONG{1});
    ScopedVariant text;
    EXPECT_EQ(S_OK, commands->ExecuteCommand(one.Get(), text.Receive()));
    ASSERT_EQ(VT_BSTR, text.type());
    EXPECT_EQ(call, std::u16string(text.Get().bstrVal, SysStringLen(text.Get().bstrVal)));

    Steering().uncreatable = {1, 9};
    std::vector<ULONG> without;
    for (std::size_t page = 0; page < StandInPageIds().size(); ++page)
        if (page != 1 && page != 9)
            for (LONG id : StandInPageIds()[page])
                without.push_back(static_cast<ULONG>(id));
    EXPECT_EQ(without, Command16(commands.Get()));
    EXPECT_EQ(alive + 11, Steering().alive) << "the asked instances are released, the shown pages stay";

    ScopedVariant notNumber(u"x");
    ScopedVariant unused;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, commands->ExecuteCommand(notNumber.Get(), unused.Receive()));
    ScopedVariant seventeen(ULONG{17});
    EXPECT_EQ(S_FALSE, commands->ExecuteCommand(seventeen.Get(), unused.Receive()));
}

// Close posts the close request; carried out, it asks the DTM to close the view, which the
// frame does after the current message: view, pages and the DTM's reference go.
TEST_F(ViewFdt, CloseGoesThroughTheDtmToTheFrame)
{
    ASSERT_EQ(S_OK, Open());
    HWND close = Item(kIconViewCloseId);
    ASSERT_NE(nullptr, close);
    SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED), reinterpret_cast<LPARAM>(close));
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));  // posted, not sent
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(1u, fake->Count("CloseUserInterface " + WideToAnsi(kInvokeId)));
    EXPECT_EQ(S_OK, closeAnswer);
    EXPECT_EQ(0u, lastReleaseCount);
    EXPECT_EQ(0, Steering().alive);
    ExpectNothingLeft("closed by the frame");
}

// Without IUserInterfaceServices the close request does nothing: the view stays.
TEST_F(ViewFdt, CloseRequestWithoutServicesDoesNothing)
{
    ASSERT_EQ(S_OK, Open());
    fake->switches.services = false;
    PostMessageW(ViewWindow(), kCloseRequest, 0, 0);
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
    EXPECT_EQ(0, closedByFrame);
    fake->switches.services = true;
}

// Escape goes the way of Close.
TEST_F(ViewFdt, EscapeClosesTheView)
{
    ASSERT_EQ(S_OK, Open());
    SetFocus(Item(kIconViewGroupListId));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(0u, lastReleaseCount);
}

// The container's background colour: a new brush of the button face, handed to the hosted
// controls as their ambient background; the dialog and its statics take the brush. Mouse
// activation activates the view and answers MA_ACTIVATE.
TEST_F(ViewFdt, BackgroundColourAndMouseActivation)
{
    ASSERT_EQ(S_OK, Open());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ComPtr<IUnknown> host;
    ComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_EQ(S_OK, AtlAxGetHost(Icon().StatusBarWindow(), host.GetAddressOf()));
    ASSERT_EQ(S_OK, host.As(&ambient));
    ambient->put_BackColor(0x123456);
    EXPECT_EQ(S_OK, Query<IOleControl>()->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR));
    DWORD color = 0;
    ambient->get_BackColor(&color);
    EXPECT_EQ(face, color);
    EXPECT_EQ(S_OK, Query<IOleControl>()->OnAmbientPropertyChange(DISPID_AMBIENT_FONT));

    HDC dc = GetDC(ViewWindow());
    const LRESULT dialogBrush = SendMessageW(ViewWindow(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(ViewWindow()));
    EXPECT_NE(0, dialogBrush);
    EXPECT_EQ(dialogBrush, SendMessageW(ViewWindow(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(Item(kIconViewBannerId))));
    EXPECT_EQ(face, GetBkColor(dc));
    ReleaseDC(ViewWindow(), dc);

    EXPECT_EQ(MA_ACTIVATE, SendMessageW(ViewWindow(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(FrameWindow()),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    EXPECT_TRUE(Icon().IsUIActive());
    // Help is taken and shows nothing.
    EXPECT_EQ(TRUE, SendMessageW(ViewWindow(), WM_HELP, 0, 0));
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
}

}  // namespace
}  // namespace k7140::test
