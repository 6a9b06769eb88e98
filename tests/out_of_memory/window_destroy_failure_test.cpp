// Destroying a window tree while memory runs out: the whole tree goes, children, grandchildren
// and owned popups, and nothing stays behind marked as going (a view's window that stayed so
// kept its controls allocated for good).
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "out_of_memory/failing_allocation.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace {

namespace fa = failing_allocation;

// A top-level window with two children, a grandchild and an owned popup, made with memory
// enough; the top-level window first.
std::vector<HWND> MakeTree()
{
    const fa::NoFailures quiet;
    std::vector<HWND> tree;
    const auto make = [&](DWORD style, HWND parent) {
        tree.push_back(CreateWindowExW(0, WC_STATIC, u"a window", style, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr));
        return tree.back();
    };
    const HWND top = make(WS_POPUP, nullptr);
    const HWND child = make(WS_CHILD, top);
    make(WS_CHILD, child);
    make(WS_CHILD, top);
    make(WS_POPUP, top);  // owned
    return tree;
}

TEST(WindowDestroyFailure, EachAllocationFailingInTurnTheWholeTreeGoes)
{
    for (std::size_t k = 1;; ++k) {
        const std::vector<HWND> tree = MakeTree();
        for (HWND window : tree)
            ASSERT_TRUE(IsWindow(window));
        BOOL destroyed = FALSE;
        fa::FailNth(k);
        try {
            destroyed = DestroyWindow(tree.front());
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "allocation " << k << ": an exception left DestroyWindow";
        }
        fa::StopFailing();
        const bool reached = fa::Failed();
        EXPECT_TRUE(destroyed) << "allocation " << k;
        for (HWND window : tree)
            EXPECT_FALSE(IsWindow(window)) << "allocation " << k << ": a window of the tree stayed";
        if (!reached || HasFailure())
            break;
    }
}

}  // namespace
