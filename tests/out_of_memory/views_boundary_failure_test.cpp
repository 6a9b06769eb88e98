// A page when memory runs out part way through a call the view makes, each allocation in turn:
// the call answers, the process goes on, and nothing the call made stays behind.
#include <new>
#include <utility>

#include "out_of_memory/failing_allocation.h"
#include "pageframework/page_fixture.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

class PageOutOfMemory : public PageTest {
protected:
    void TearDown() override
    {
        fa::StopFailing();
        PageTest::TearDown();
    }
    void Type(int control, const char* text) { SetWindowTextA(Item(control), text); }
};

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
