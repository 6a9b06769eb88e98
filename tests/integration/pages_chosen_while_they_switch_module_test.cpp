// The Parametrization view of the built module, online with the simulated transmitter, while it
// switches pages: a page hidden or shown renews its cyclic reads, which sends to the DTM's
// worker, and the frame's loop runs during that send. The page the user selects then is the
// one shown: exactly one page is visible, and it is the one the tree has selected.
#include <string>
#include <vector>

#include "integration/views_under_a_dispatching_frame.h"
#include "views/tree_paths.h"

namespace k7140::test {
namespace {

using frame::Callback;

constexpr LONG kOnlineParameterize = 149;
constexpr int kPageTree = 1205;
constexpr int kParametrizationPageArea = 1202;

class PagesChosenWhileTheySwitch : public ViewsUnderADispatchingFrame {
protected:
    // The page windows visible in a page area.
    std::vector<HWND> VisiblePages(HWND area)
    {
        std::vector<HWND> visible;
        for (HWND child = ::GetWindow(area, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child))
                visible.push_back(child);
        return visible;
    }
    void SelectPage(LONG index)
    {
        HWND tree = ViewControl(kPageTree);
        HTREEITEM item = FindTreeItem(tree, FirstTopLevelItem(tree), index);
        ASSERT_NE(item, nullptr) << "no tree item for page " << index;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    // The page window shown for a page selected on its own.
    HWND PageWindowOf(LONG index)
    {
        SelectPage(index);
        DispatchPending();
        const std::vector<HWND> visible = VisiblePages(ViewControl(kParametrizationPageArea));
        EXPECT_EQ(visible.size(), 1u);
        return visible.empty() ? nullptr : visible.front();
    }
};

// The user selects a page; while the page left renews its reads as it is hidden, or the page
// chosen as it is shown, the user selects another: a third one, or the page left again.
TEST_F(PagesChosenWhileTheySwitch, APageSelectedWhileTheOneLeftIsHiddenOrTheChosenShownIsTheOneShown)
{
    ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize)).hr, S_OK);
    DispatchPending();
    // Three live display pages, each reading its dynamic parameters while it is shown.
    constexpr LONG kLeft = 21, kChosen = 22, kLast = 23;
    const HWND last = PageWindowOf(kLast);
    PageWindowOf(kChosen);
    const HWND left = PageWindowOf(kLeft);
    ASSERT_FALSE(HasFailure());

    struct Case {
        const char* name;
        unsigned send;  // the switch's send to the worker at which the user selects
        LONG selected;  // the page then selected
        HWND shown;
    };
    for (const Case c : {Case{"a third page while the page left is hidden", 1, kLast, last},
                         Case{"a third page while the page chosen is shown", 2, kLast, last},
                         Case{"the page left while it is hidden", 1, kLeft, left}}) {
        SCOPED_TRACE(c.name);
        PageWindowOf(kLeft);
        During(Callback::Send, c.send, [&] { SelectPage(c.selected); });
        SelectPage(kChosen);
        DispatchPending();
        ASSERT_TRUE(DuringDone()) << "the switch sent less than " << c.send << " times";

        EXPECT_EQ(VisiblePages(ViewControl(kParametrizationPageArea)), std::vector<HWND>{c.shown});
        HWND tree = ViewControl(kPageTree);
        EXPECT_EQ(TreeItemValue(tree, SelectedTreeItem(tree)), c.selected);
    }
}

}  // namespace
}  // namespace k7140::test
