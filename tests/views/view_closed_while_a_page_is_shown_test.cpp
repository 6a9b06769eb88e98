// The frame closes a view while the page the user turns to is being shown: the page hidden or
// shown asks the DTM to renew its cyclic reads, which waits for the DTM's worker, and the
// frame's close runs meanwhile. The view lives until the user's handler has ended, then goes
// with its pages.
#include <functional>

#include "view_fixture.h"
#include "views/tree_paths.h"

namespace k7140::test {
namespace {

class ViewClosedWhileAPageIsShownTest : public ViewTest {
protected:
    HRESULT OpenParametrization()
    {
        fake->state = 12;
        return Open(FunctionCall(149, u"", u"<appId:ApplicationId applicationId=\"fdtOnlineParameterize\"/>"),
                    nullptr, CLSID_Parametrization);
    }
    void SelectTreePage(LONG page)
    {
        HWND tree = Item(kPageTreeId);
        HTREEITEM item = FindTreeItem(tree, FirstTopLevelItem(tree), page);
        ASSERT_NE(nullptr, item);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
};

TEST_F(ViewClosedWhileAPageIsShownTest, TheViewGoesAfterTheUsersHandler)
{
    struct Case {
        const char* way;
        std::function<HRESULT()> open;
        std::function<void()> turn;  // the user turns to another page
    };
    const Case cases[] = {
        {"IconView tab", [&] { return Open(); },
         [&] { SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 1, 0); }},
        {"Parametrization tree", [&] { return OpenParametrization(); }, [&] { SelectTreePage(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        closedByFrame = 0;
        ASSERT_EQ(S_OK, c.open());
        PumpPosted();
        bool closing = false;
        fake->duringCommand = [&](ULONG number) {
            if (number == kServiceRenewCyclicReads && !std::exchange(closing, true))
                CloseFromFrame();
        };
        c.turn();
        fake->duringCommand = nullptr;
        ASSERT_TRUE(closing);
        EXPECT_EQ(1, closedByFrame);
        EXPECT_TRUE(fake->registered.empty());
        EXPECT_EQ(0, Steering().alive);
        EXPECT_EQ(0, DeviceSteering().alive);
    }
}

}  // namespace
}  // namespace k7140::test
