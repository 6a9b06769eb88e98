// What the registered user interfaces are told (state, notifications, messages), also when
// some fail, lack IPageFramework or unregister while being told; and the DTM's questions to
// the user through the frame's dialog.
#include <gtest/gtest.h>

#include "dtm/ui_test_dtm.h"
#include "lib/document_checker.h"
#include "platform/com/com_init.h"

namespace k7140::test {
namespace {

class Broadcasts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // A registered view (with an empty function call) and what it hears.
    static frame::StandInUserInterface* AddView(UiDtm& d, const std::u16string& id,
                                                const frame::StandInSettings& settings = {})
    {
        ComPtr<IUnknown> created;
        frame::StandInUserInterface::Create(settings, created.GetAddressOf());
        ComPtr<IDtmActiveXControl> control;
        created->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->Init(ScopedBstr(id), ScopedBstr(u""), d.dtm.Get(), &ok);
        views.push_back(control);
        return static_cast<frame::StandInUserInterface*>(control.Get());
    }
    static int TimesTold(const frame::StandInUserInterface* view, const char* method, ULONG code)
    {
        int n = 0;
        for (const frame::HeardCall& call : view->Heard())
            n += call.method == method && call.code == code ? 1 : 0;
        return n;
    }
    static std::vector<ComPtr<IDtmActiveXControl>> views;
    static void ReleaseViews()
    {
        for (auto& view : views) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            view->PrepareToRelease(&ok);
        }
        views.clear();
    }
};
std::vector<ComPtr<IDtmActiveXControl>> Broadcasts::views;

TEST_F(Broadcasts, EveryRemainingUserInterfaceIsToldOnceAndTheLastFailureReturned)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    frame::StandInSettings failsFirst, failsSecond, leaves, lacksFramework;
    failsFirst.failedNotification = failsSecond.failedNotification = 9986;
    failsFirst.notificationFailure = E_ACCESSDENIED;
    failsSecond.notificationFailure = E_OUTOFMEMORY;
    leaves.unregistersOnNotification = 9986;
    lacksFramework.answersPageFramework = false;
    frame::StandInUserInterface* told[] = {
        AddView(d, u"a", failsFirst), AddView(d, u"b"),           AddView(d, u"c", leaves),
        AddView(d, u"d", lacksFramework), AddView(d, u"e"), AddView(d, u"f", failsSecond), AddView(d, u"g"),
    };
    auto services = d.As<IUserInterfaceServices>();
    EXPECT_EQ(services->BroadcastNotificationCode(9986, ScopedVariant(static_cast<ULONG>(5))), E_OUTOFMEMORY);
    for (const frame::StandInUserInterface* view : told)
        EXPECT_EQ(TimesTold(view, "HostNotify", 9986), view == told[3] ? 0 : 1);
    // The one that left is not told again; the walk goes over the others.
    EXPECT_EQ(services->BroadcastMessageCode(701, ScopedBstr(u"text"), ScopedVariant()), S_OK);
    EXPECT_EQ(TimesTold(told[2], "HostMessage", 701), 0);
    EXPECT_EQ(TimesTold(told[6], "HostMessage", 701), 1);
    EXPECT_EQ(told[6]->Heard().back().text, u"text");
    ReleaseViews();
}

TEST_F(Broadcasts, ViewsThatLeaveWhileToldShrinkTheListWithoutFailure)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    frame::StandInSettings leaves;
    leaves.unregistersOnNotification = 9986;
    // Each of the first two leaves when told, so the list shrinks below the walk's index.
    frame::StandInUserInterface* first = AddView(d, u"1", leaves);
    frame::StandInUserInterface* second = AddView(d, u"2", leaves);
    frame::StandInUserInterface* third = AddView(d, u"3");
    EXPECT_EQ(d.As<IUserInterfaceServices>()->BroadcastNotificationCode(9986, ScopedVariant(ULONG{5})), S_OK);
    for (auto* view : {first, second, third})
        EXPECT_EQ(TimesTold(view, "HostNotify", 9986), 1);
    ReleaseViews();
}

TEST_F(Broadcasts, CodesAsVariantsAndTheStateWithNobodyToTell)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto services = d.As<IUserInterfaceServices>();
    ASSERT_EQ(services->SetDtmState(12), S_OK);
    EXPECT_EQ(d.self->DtmStateCopy(), 12);

    frame::StandInUserInterface* view = AddView(d, u"v");
    EXPECT_EQ(services->BroadcastNotification(ScopedVariant(u"9986"), ScopedVariant()), S_OK);
    EXPECT_EQ(TimesTold(view, "HostNotify", 9986), 1);
    EXPECT_EQ(services->BroadcastNotification(ScopedVariant(u"abc"), ScopedVariant()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(services->BroadcastMessage(ScopedVariant(u"abc"), ScopedBstr(u"t"), ScopedVariant()),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(view->Heard().size(), 7u);  // the registration's six, and 9986
    ASSERT_EQ(services->SetDtmState(9), S_OK);
    EXPECT_EQ(TimesTold(view, "SetDtmState", 9), 1);
    ReleaseViews();
}

class UserMessageDialog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(UserMessageDialog, StylesBecomeTheDocumentAndTheAnswerTheButton)
{
    struct Case {
        ULONG style;
        const char16_t* type;
        const char16_t* buttons;
        const char16_t* preset;
        LONG presetId;
        const char16_t* pressed;  // the user's answer
        LONG answerId;
        HRESULT answer;
    };
    const Case cases[] = {
        {0x23, u"messageQuestion", u"buttonsYesNoCancel", u"buttonYes", 6, u"buttonNo", 7, S_OK},
        {0x124, u"messageQuestion", u"buttonsYesNo", u"buttonNo", 7, u"buttonYes", 6, S_OK},
        {0x34, u"messageExclamation", u"buttonsYesNo", u"buttonYes", 6, u"nobutton", 0, S_OK},
        {0x30, u"messageExclamation", u"buttonsOk", u"buttonOk", 1, u"buttonOk", 1, S_OK},
        {0x06, u"messageInformation", u"buttonsOk", u"buttonOk", 1, u"buttonCancel", 2, S_OK},
        {0x300, u"messageInformation", u"buttonsOk", u"buttonOk", 1, u"buttonAbort", 3, S_OK},
        {0x212, u"messageStop", u"buttonsAbortRetryIgnore", u"buttonIgnore", 5, u"buttonRetry", 4, S_OK},
        {0x115, u"messageStop", u"buttonsRetryCancel", u"buttonCancel", 2, u"buttonRetry", 4, S_OK},
    };
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        UiDtm d([&](frame::FrameSettings& s) { s.dialogButton = c.pressed; });
        ASSERT_TRUE(d.Configure());
        LONG button = -1;
        EXPECT_EQ(d.As<IUserInterfaceServices>()->ShowUserMessage(ScopedBstr(u"Text \"<&>\""),
                                                                  ScopedBstr(u"Title & <b>"),
                                                                  ScopedVariant(c.style), &button),
                  c.answer);
        EXPECT_EQ(button, c.answerId);
        const auto asked = d.log->CallsOf("UserDialog");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].systemTag, UiDtm::kTag);
        EXPECT_EQ(asked[0].documentError, "");
        const std::u16string& document = asked[0].text;
        EXPECT_NE(document.find(std::u16string(u"messageType=\"") + c.type + u"\""), std::u16string::npos);
        EXPECT_NE(document.find(std::u16string(u"messageButtons=\"") + c.buttons + u"\""), std::u16string::npos);
        EXPECT_NE(document.find(std::u16string(u"messageDefault=\"") + c.preset + u"\""), std::u16string::npos);
        EXPECT_NE(document.find(u"title=\"Title &amp; &lt;b&gt;\""), std::u16string::npos);
        EXPECT_NE(document.find(u"fdt:string=\"Text &quot;&lt;&amp;&gt;&quot;\""), std::u16string::npos);
    }
}

TEST_F(UserMessageDialog, WithoutAnAnswerThePresetStands)
{
    struct Case {
        const char* what;
        std::u16string answer;
    };
    const Case cases[] = {
        {"no resultMessage", u"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\"><FDTUserMessage "
                             u"messageType=\"messageQuestion\" messageButtons=\"buttonsYesNo\"/></FDT>"},
        {"an answer that does not load", u"<FDT><FDTUserMessage resultMessage=\"buttonNo\">"},
        {"no answer", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDtm d([&](frame::FrameSettings& s) { s.dialogAnswer = c.answer; });
        ASSERT_TRUE(d.Configure());
        LONG button = -1;
        EXPECT_EQ(d.As<IUserInterfaceServices>()->ShowUserMessageStyle(ScopedBstr(u"t"), nullptr, 0x124, &button),
                  S_FALSE);
        EXPECT_EQ(button, 7);
    }
    // Without a frame container: nobody to ask.
    UiDtm d;
    LONG button = -1;
    auto services = d.As<IUserInterfaceServices>();
    EXPECT_EQ(services->ShowUserMessageStyle(nullptr, nullptr, 0, &button), S_FALSE);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(services->ShowUserMessageStyle(nullptr, nullptr, 0, nullptr), E_POINTER);
    EXPECT_EQ(services->ShowUserMessage(nullptr, nullptr, ScopedVariant(u"x"), &button), DISP_E_TYPEMISMATCH);
}

}  // namespace
}  // namespace k7140::test
