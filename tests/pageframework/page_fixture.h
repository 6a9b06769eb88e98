// What the page tests share: COM on the test's thread, the test page classes and the outside
// controls registered, a frame window as the view's page area, a FakeDtm with the parameters
// of the test pages, and a driver that opens a page as a view does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/controls_module.h"
#include "platform/com/com_init.h"
#include "platform/com/class_creation.h"
#include "lib/page_driver.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window.h"
#include "support/fake_dtm.h"
#include "support/recording_parameter_control.h"
#include "support/registry_test_file.h"
#include "support/test_pages.h"
#include "support/ui_recorder.h"

namespace k7140::test {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        pages_ = std::make_unique<ScopedTestPages>();
        recorder_ = std::make_unique<UiRecorder>();
        RecordingLog() = RecordingControlLog();
        fake = FakeDtm::Create();
        AddParameters();
    }
    void TearDown() override
    {
        if (fake)
            fake->registered.clear();  // a page left open holds the DTM, the DTM the page
        driver.reset();
        fake.Reset();
        RecordingLog() = RecordingControlLog();
        recorder_.reset();
        pages_.reset();
        EXPECT_EQ(0, TestPagesAlive());
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    void AddParameters()
    {
        fake->Add(kNumberId, VT_R4, ScopedVariant(1.5, VT_R4));
        fake->Parameter(kNumberId).unit.Set(static_cast<ULONG>(110));
        fake->Add(110, VT_UI2, ScopedVariant(LONG{1001}));
        fake->SetEnumeration(110, 1, {u"1001;\u00B0C", u"1002;\u00B0F"});
        fake->Add(kChoiceId, VT_UI1, ScopedVariant(LONG{1}));
        fake->SetEnumeration(kChoiceId, 1, {u"0;Off", u"1;Auto", u"2;Manual"});
        fake->Add(kCountId, VT_UI4, ScopedVariant(LONG{7}));
        fake->Add(kEnabledId, VT_UI1, ScopedVariant(LONG{1}));
        fake->Add(kBitsId, VT_UI4, ScopedVariant(LONG{5}));
        fake->SetEnumeration(kBitsId, 2, {u"1;First", u"2;Second", u"4;Third"});
        fake->Add(kBytesId, VT_ARRAY | VT_UI1, ScopedVariant(u"0AFF"));
        fake->Add(kTextId, VT_BSTR, ScopedVariant(u"read only"));
        fake->Parameter(kTextId).flags = 0x30;
        fake->Add(kProgressId, VT_UI1, ScopedVariant(LONG{40}));
        fake->Add(kStaticId, VT_BSTR, ScopedVariant(u"static"));
        for (LONG id : {LONG{301}, LONG{302}, LONG{303}, LONG{304}})
            fake->Add(id, VT_I4, ScopedVariant(id));
        fake->Add(201, VT_BSTR, ScopedVariant(u"TAG"));
        fake->Add(202, VT_R4, ScopedVariant(2.0, VT_R4));
        fake->Add(203, VT_UI1, ScopedVariant(LONG{1}));
    }

    // Opens a page of clsid in the frame window as a view does; the driver keeps it.
    HRESULT Open(REFCLSID clsid, const std::u16string& functionCall = {}, HWND parent = nullptr)
    {
        driver = std::make_unique<frame::PageDriver>();
        return driver->Open(clsid, parent != nullptr ? parent : Parent(), fake->Unknown(), functionCall);
    }
    // Creates and activates a page without InitPage.
    void Prepare(REFCLSID clsid)
    {
        driver = std::make_unique<frame::PageDriver>();
        ASSERT_EQ(S_OK, driver->Create(clsid));
        ASSERT_EQ(S_OK, driver->SetObjects(fake->Unknown()));
        ASSERT_EQ(S_OK, driver->GetPageInfo());
        ASSERT_EQ(S_OK, driver->Activate(Parent()));
    }

    // Lets the page go as a view does (ClosePage, release) and forgets whatever the fake's
    // registry still keeps.
    void Close()
    {
        if (driver && driver->Page() != nullptr) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            driver->ClosePage(&ok);
        }
        if (fake)
            fake->registered.clear();
        driver.reset();
    }

    template <class Page>
    Page& PageObject() const
    {
        return static_cast<Page&>(*static_cast<PropertyPageBase*>(driver->Page()));
    }
    TestDialogPage& Dialog() const { return PageObject<TestDialogPage>(); }
    HWND Item(int id) const { return GetDlgItem(driver->Window(), id); }
    // The window of the control an ActiveX host item holds.
    HWND HostedWindow(int id) const
    {
        ComPtr<IUnknown> control;
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (SUCCEEDED(AtlAxGetControl(Item(id), control.GetAddressOf())) && SUCCEEDED(control.As(&window)))
            window->GetWindow(&handle);
        return handle;
    }
    HWND Parent() const { return recorder_->Parent(); }
    LONG RowFlags(LONG row) const { return PageObject<ParameterPage>().Map()[row].stateFlags; }

    static std::string TextOf(HWND window)
    {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof(text));
        return text;
    }

    ComPtr<ComObject<FakeDtm>> fake;
    std::unique_ptr<frame::PageDriver> driver;

private:
    ScopedRegistryFile registry_;
    std::unique_ptr<ScopedTestPages> pages_;
    std::unique_ptr<UiRecorder> recorder_;
};

}  // namespace k7140::test
