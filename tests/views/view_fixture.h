// What the view tests share: COM on the test's thread, the outside controls registered, the
// stand-in information pages under the real pages' class ids, the IconView's class object,
// a FakeDtm with the stand-ins' parameters and those the optional pages read, a frame
// container that gives the schema folder, and a frame window that shows a view in place as
// the frame does before Init. The fake's CloseUserInterface closes the view as the frame
// does: TRUE at once, PrepareToRelease and the release after the current message.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/controls_module.h"
#include "lib/frame_container.h"
#include "lib/frame_window.h"
#include "lib/ui_driver.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_init.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "stand_in_device_pages.h"
#include "stand_in_pages.h"
#include "test_host_view.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/test_class_factory.h"
#include "support/ui_recorder.h"
#include "view_fake_dtm.h"
#include "resources/view_resources.h"
#include "views/icon_view.h"
#include "views/parametrization.h"
#include "views/table_view.h"

namespace k7140::test {

// A view class registered in the process for the scope.
class ScopedViewClass {
public:
    ScopedViewClass(REFCLSID clsid, IClassFactory* factory)
    {
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
    }
    ~ScopedViewClass() { CoRevokeClassObject(cookie_); }
    ScopedViewClass(const ScopedViewClass&) = delete;
    ScopedViewClass& operator=(const ScopedViewClass&) = delete;

private:
    DWORD cookie_ = 0;
};

// A class object that makes nothing: hides a class registered elsewhere for the scope.
class RefusingFactory : public ClassFactoryBase {
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override
    {
        *object = nullptr;
        return E_FAIL;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

using frame::TreeItemText;

inline const std::u16string& SchemaFolder()
{
    static const std::u16string folder = [] {
        const std::string dir = K7140_SCHEMA_DIR;
        return std::u16string(dir.begin(), dir.end());
    }();
    return folder;
}

// A function call as the frame builds it; body goes inside FDTFunctionCall.
inline std::u16string FunctionCall(LONG functionId, std::u16string_view attributes = u"",
                                   std::u16string_view body = u"")
{
    const std::string id = std::to_string(functionId);
    return u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
           u"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\" xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\" "
           u"xmlns:ops=\"x-schema:FDTOperationPhaseSchema.xml\"><FDTFunctionCall func:functionId=\"" +
           std::u16string(id.begin(), id.end()) + u"\" " + std::u16string(attributes) + u">" + std::u16string(body) +
           u"</FDTFunctionCall></FDT>";
}

inline std::u16string OfflineParameterizeCall()
{
    return FunctionCall(150, u"", u"<appId:ApplicationId applicationId=\"fdtOfflineParameterize\"/>");
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        pages_ = std::make_unique<ScopedStandInPages>();
        devicePages_ = std::make_unique<ScopedStandInDevicePages>();
        factory_.Attach(TestClassFactory<IconView>::Create());
        iconViewClass_ = std::make_unique<ScopedViewClass>(CLSID_IconView, factory_.Get());
        hostFactory_.Attach(TestClassFactory<TestHostView>::Create());
        hostViewClass_ = std::make_unique<ScopedViewClass>(CLSID_TestHostView, hostFactory_.Get());
        parametrizationFactory_.Attach(TestClassFactory<Parametrization>::Create());
        parametrizationClass_ = std::make_unique<ScopedViewClass>(CLSID_Parametrization, parametrizationFactory_.Get());
        tableFactory_.Attach(TestClassFactory<TableView>::Create());
        tableClass_ = std::make_unique<ScopedViewClass>(CLSID_TableView, tableFactory_.Get());
        frame_ = std::make_unique<frame::FrameWindow>();
        fake = ViewFakeDtm::CreateView();
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComPtr<IUnknown> container;
        ASSERT_EQ(S_OK, ComObject<frame::FrameContainer>::CreateInstance(
                            IID_PPV_ARGS(container.GetAddressOf()), std::make_shared<frame::CallLog>(), settings));
        fake->frameContainer = container;
        for (const std::vector<LONG>& ids : StandInPageIds())
            for (LONG id : ids)
                if (!HasParameter(id))
                    fake->Add(id, VT_I4, ScopedVariant(id));
        // The sensor configuration the optional pages read: two sensors, standard RTDs.
        fake->Add(429, VT_UI1, ScopedVariant(LONG{1}));
        fake->Add(432, VT_UI1, ScopedVariant(LONG{101}));
        fake->Add(493, VT_UI1, ScopedVariant(LONG{101}));
        fake->Add(592, VT_UI1, ScopedVariant(LONG{0}));
        fake->Add(607, VT_UI1, ScopedVariant(LONG{0}));
        for (LONG page = 0; page < kDevicePageCount; ++page)
            fake->Add(kFirstDeviceParameter + page, VT_I4, ScopedVariant(LONG{page}));
        fake->Add(1104, VT_BOOL, ScopedVariant(false));
        fake->Parameter(1104).kind = 0;
        for (const ParameterMapRow& row : TableViewDescriptors())
            if (!row.IsTerminator() && !HasParameter(row.parameterId))
                fake->Add(row.parameterId, VT_I4, ScopedVariant(row.parameterId));
        fake->closeView = [this](const std::u16string&) {
            frame_->Later([this] { CloseFromFrame(); });
            return VARIANT_TRUE;
        };
    }

    void TearDown() override
    {
        if (control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            control->PrepareToRelease(&released);
            frame_->Remove(control.Get());
            control.Reset();
        }
        if (fake)
            fake->registered.clear();
        fake.Reset();
        frame_.reset();
        iconViewClass_.reset();
        factory_.Reset();
        parametrizationClass_.reset();
        parametrizationFactory_.Reset();
        tableClass_.reset();
        tableFactory_.Reset();
        hostViewClass_.reset();
        hostFactory_.Reset();
        pages_.reset();
        devicePages_.reset();
        EXPECT_EQ(0, Steering().alive);
        EXPECT_EQ(0, DeviceSteering().alive);
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    bool HasParameter(LONG id)
    {
        ScopedVariant value;
        ScopedVariant number(static_cast<ULONG>(id));
        return SUCCEEDED(fake->GetParameterValue(number.Get(), value.Receive()));
    }

    // A new view of clsid shown in place in the frame window, not yet started.
    ComPtr<IDtmActiveXControl> Create(REFCLSID clsid = CLSID_IconView)
    {
        ComPtr<IDtmActiveXControl> created;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(created.GetAddressOf())));
        if (created)
            frame_->Show(created.Get());
        return created;
    }

    // Creates and starts the view (control); the answer of Init, with *result.
    HRESULT Open(const std::u16string& call = OfflineParameterizeCall(), VARIANT_BOOL* result = nullptr,
                 REFCLSID clsid = CLSID_IconView)
    {
        control = Create(clsid);
        VARIANT_BOOL started = VARIANT_FALSE;
        const HRESULT hr = control->Init(ScopedBstr(kInvokeId), ScopedBstr(call), fake->Fdt(), &started);
        if (result != nullptr)
            *result = started;
        return hr;
    }

    // The frame's close of the view: PrepareToRelease, out of the window, released.
    void CloseFromFrame()
    {
        ComPtr<IDtmActiveXControl> closing = std::move(control);
        if (!closing)
            return;
        VARIANT_BOOL released = VARIANT_FALSE;
        closeAnswer = closing->PrepareToRelease(&released);
        frame_->Remove(closing.Get());
        lastReleaseCount = closing.Detach()->Release();
        ++closedByFrame;
    }

    // The view as the page host it is.
    PageHost& Host() const
    {
        return static_cast<PageHost&>(*static_cast<ViewBase*>(static_cast<CompositeControlBase*>(
            static_cast<IOleObject*>(Query<IOleObject>().Get()))));
    }
    IconView& Icon() const { return static_cast<IconView&>(*static_cast<IIconView*>(Query<IIconView>().Get())); }
    template <class I>
    ComPtr<I> Query() const
    {
        ComPtr<I> result;
        if (control)
            control.As(&result);
        return result;
    }
    HWND ViewWindow() const
    {
        ComPtr<IOleWindow> window = Query<IOleWindow>();
        HWND handle = nullptr;
        if (window)
            window->GetWindow(&handle);
        return handle;
    }
    HWND Item(int id) const { return GetDlgItem(ViewWindow(), id); }
    HWND FrameWindow() const { return frame_->Window(); }
    // The titles of the tabs, joined with "|".
    std::string Tabs(int tabControlId = kIconViewTabControlId) const
    {
        HWND tabs = Item(tabControlId);
        std::string joined;
        const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            char text[64] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            joined += (index == 0 ? "" : "|") + std::string(text);
        }
        return joined;
    }
    // The page window of a page of the view.
    HWND PageWindow(LONG index) const
    {
        IPropertyPage* page = Host().Page(index);
        return page == nullptr ? nullptr : static_cast<StandInPage*>(static_cast<PropertyPageBase*>(page))->Window();
    }
    StandInPage& PageObject(LONG index) const
    {
        return *static_cast<StandInPage*>(static_cast<PropertyPageBase*>(Host().Page(index)));
    }
    void PumpPosted()
    {
        // Whatever is posted now (the close request, the frame's work after it) is carried out.
        for (int round = 0; round < 4; ++round)
            DispatchPending();
    }

    static constexpr char16_t kInvokeId[] = u"1B0C7F4E-2D3A-4B5C-9E8F-0123456789AB";

    ComPtr<ComObject<ViewFakeDtm>> fake;
    ComPtr<IDtmActiveXControl> control;
    HRESULT closeAnswer = S_OK;
    ULONG lastReleaseCount = 1;
    int closedByFrame = 0;

private:
    ScopedRegistryFile registry_;
    std::unique_ptr<ScopedStandInPages> pages_;
    ComPtr<IClassFactory> factory_;
    std::unique_ptr<ScopedViewClass> iconViewClass_;
    ComPtr<IClassFactory> hostFactory_;
    std::unique_ptr<ScopedViewClass> hostViewClass_;
    std::unique_ptr<ScopedStandInDevicePages> devicePages_;
    ComPtr<IClassFactory> parametrizationFactory_;
    std::unique_ptr<ScopedViewClass> parametrizationClass_;
    ComPtr<IClassFactory> tableFactory_;
    std::unique_ptr<ScopedViewClass> tableClass_;
    std::unique_ptr<frame::FrameWindow> frame_;
};

}  // namespace k7140::test
