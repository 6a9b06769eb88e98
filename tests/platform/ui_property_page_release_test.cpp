// A property page whose last reference goes while its parent destroys the page's window (a
// control in the page let it go): the window's last messages no longer reach the freed page.
#include <gtest/gtest.h>

#include "platform/com/com_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_page.h"
#include "support/ui_recorder.h"

namespace {

const DialogItemTemplate kItems[] = {
    {10, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 12},
};
const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 40, nullptr, 8, u"MS Sans Serif", kItems, {}};

int pagesAlive = 0;

class CountedPage : public PropertyPageBase {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<CountedPage, IPropertyPage>()};
        return map;
    }
    CountedPage() : PropertyPageBase(kTemplate, nullptr, 0, 0, 0) { ++pagesAlive; }
    ~CountedPage() override { --pagesAlive; }

protected:
    bool ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT&) override
    {
        ++messagesSeen;  // touches the page: a freed page would be read here
        return false;
    }

private:
    int messagesSeen = 0;
};

// A child window that holds the page and lets it go when it is destroyed.
IPropertyPage* heldPage = nullptr;
LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && heldPage != nullptr)
        std::exchange(heldPage, nullptr)->Release();
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(PropertyPageRelease, PageFreedWhileItsParentDestroysItsWindow)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        k7140::test::UiRecorder recorder;
        WNDCLASSW holderClass{};
        holderClass.lpfnWndProc = &HolderProc;
        holderClass.lpszClassName = u"PageHolder";
        RegisterClassW(&holderClass);
        ComObject<CountedPage>* page = nullptr;
        ASSERT_EQ(S_OK, ComObject<CountedPage>::CreateInstance(&page));
        const RECT area{0, 0, 200, 80};
        ASSERT_EQ(S_OK, page->Activate(recorder.Parent(), &area, FALSE));
        CreateWindowExW(0, u"PageHolder", u"", WS_CHILD, 0, 0, 10, 10, page->Window(), nullptr, nullptr, nullptr);
        heldPage = page;  // the page's only reference
        DestroyWindow(recorder.Parent());
        EXPECT_EQ(nullptr, heldPage);
        EXPECT_EQ(0, pagesAlive);
        UnregisterClassW(u"PageHolder", nullptr);
    }
    CoUninitialize();
}

}  // namespace
