// A page when memory runs out part way through a call the view makes, each allocation in turn:
// the call answers, the process goes on, and nothing the call made stays behind.
#include <new>
#include <utility>

#include "out_of_memory/failing_allocation.h"
#include "pageframework/page_fixture.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

const std::u16string kTranslation =
    u"<?xml version=\"1.0\"?><localization>"
    u"<general><languages><language lcid=\"1033\" code=\"en\"/><language lcid=\"1031\" code=\"de\"/></languages></general>"
    u"<ActiveXList><ActiveX classname=\"Page_test_dialog Ctrl\">"
    u"<Title><locale code=\"de\">Test\\Dialogseite</locale></Title>"
    u"<HelpFile><locale code=\"de\">hilfe.chm</locale></HelpFile>"
    u"</ActiveX></ActiveXList></localization>";

class PageOutOfMemory : public PageTest {
protected:
    void TearDown() override
    {
        fa::StopFailing();
        PageTest::TearDown();
    }
    void Type(int control, const char* text) { SetWindowTextA(Item(control), text); }
};

// The page's information, translated, with the nth allocation failing: a failure leaves no
// text with the caller and frees those the page had made (LeakSanitizer sees what stays).
TEST_F(PageOutOfMemory, PageInformationLeavesNoTextBehind)
{
    ASSERT_TRUE(fake->LoadTranslation(kTranslation, 1031));
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    for (std::size_t n = 1;; ++n) {
        PROPPAGEINFO info{};
        fa::FailNth(n);
        const HRESULT hr = driver->Page()->GetPageInfo(&info);
        fa::StopFailing();
        if (hr == S_OK) {
            if (!fa::Failed()) {
                EXPECT_EQ(std::u16string_view(u"Test\\Dialogseite"), std::u16string_view(info.pszTitle));
            }
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, info.pszTitle);
            EXPECT_EQ(nullptr, info.pszHelpFile);
        }
        if (!fa::Failed())
            break;
    }
}

// An Apply whose write meets an edit the user makes meanwhile, with the nth allocation after
// the edit failing: the process goes on (the edit is judged again as the write ends, and a
// judgement that fails ends nothing), the edit stays shown, and an Apply that did not store it
// leaves the page dirty.
TEST_F(PageOutOfMemory, AnApplyMeetingAnEditGoesOn)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    for (std::size_t n = 1;; ++n) {
        Type(kNumberEdit, "2.5");
        bool edited = false;
        fake->duringWrite = [&](LONG id) {
            if (id == kNumberId && !std::exchange(edited, true)) {
                Type(kNumberEdit, "4.5");
                fa::FailNth(n);
            }
        };
        const HRESULT hr = driver->Apply();
        fa::StopFailing();
        fake->duringWrite = nullptr;
        ASSERT_TRUE(edited);
        EXPECT_EQ("4.5", TextOf(Item(kNumberEdit)));
        if (hr != S_OK) {
            EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
        }
        if (!fa::Failed())
            break;
        // The next round starts from the DTM's value, the page clean.
        fake->Parameter(kNumberId).value.Set(ScopedVariant(1.5, VT_R4).Get());
        ASSERT_EQ(S_OK, PageObject<ParameterPage>().RefreshParameter(0));
        PageObject<ParameterPage>().SetDirty(FALSE);
    }
}

}  // namespace
}  // namespace k7140::test
