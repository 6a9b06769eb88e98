// What the page tests against the real DTM share: the built module registered, a configured
// DTM of it with the frame's DP-V1 channel in front of a simulated K71.40, the frame's outside
// controls, a frame window as the view's page area, and a driver that opens a page of the
// module by its class id as a view does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/control_lines.h"
#include "interfaces/IDtm.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IPageFrameworkOperations.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IStateControl.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/dpv1_channel.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/frame_window.h"
#include "lib/page_driver.h"
#include "lib/simulated_transmitter.h"
#include "lib/ui_driver.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window.h"
#include "resources/page_catalogue.h"
#include "support/pump_until.h"
#include "xml/notification_array.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace k7140::test {

// A page of the module opened in the frame's window as a view opens it, and what the tests
// look at and do on it.
class PageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, session_.RegisterModule());
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    }
    void TearDown() override { Close(); }

    // Opens the page class of the module on dtm in the frame window; the driver keeps it until
    // Close.
    HRESULT OpenOn(const char16_t* className, IUnknown* dtm)
    {
        const PageCatalogueRow* page = FindPageByName(className);
        if (page == nullptr)
            return E_INVALIDARG;
        Close();
        driver_ = std::make_unique<frame::PageDriver>();
        return driver_->Open(page->clsid, window_.Window(), dtm);
    }
    void Close()
    {
        if (!driver_)
            return;
        if (driver_->Page() != nullptr) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            driver_->ClosePage(&ok);
        }
        driver_->Release();
        driver_.reset();
    }
    frame::PageDriver& Page() { return *driver_; }
    frame::UiDriver User() { return frame::UiDriver(driver_->Window()); }
    ComPtr<IPageFrameworkOperations> Framework()
    {
        ComPtr<IPageFramework> framework = driver_->As<IPageFramework>();
        return ComPtr<IPageFrameworkOperations>(static_cast<IPageFrameworkOperations*>(framework.Get()));
    }

    HWND Item(int id) const { return GetDlgItem(driver_->Window(), id); }
    std::string Text(int id) const
    {
        char buffer[256] = {};
        GetWindowTextA(Item(id), buffer, sizeof buffer);
        return buffer;
    }
    bool Visible(int id) const { return (GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // An edit field that takes no input, or a combo box that is disabled.
    bool ReadOnly(int id) const
    {
        const auto style = static_cast<DWORD>(GetWindowLongW(Item(id), GWL_STYLE));
        char className[32] = {};
        GetClassNameA(Item(id), className, sizeof className);
        return std::string(className) == "Edit" ? (style & ES_READONLY) != 0 : !IsWindowEnabled(Item(id));
    }
    std::vector<std::string> ComboEntries(int id) const
    {
        std::vector<std::string> entries;
        const auto count = static_cast<int>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            SendMessageA(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    int ComboSelection(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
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
    // Selects line of the grid, types the text and commits it with Enter.
    void EnterInGrid(int id, int line, std::u16string_view text)
    {
        SetFocus(HostedWindow(id));
        for (int i = 0; i <= line; ++i)
            User().Press(VK_DOWN);
        User().Type(text);
        User().Press(VK_RETURN);
    }

    // The lines an outside control of the page shows.
    std::vector<std::u16string> ControlLines(int id) const
    {
        ComPtr<IUnknown> control;
        ComPtr<IControlLines> lines;
        ScopedBstr text;
        std::vector<std::u16string> result;
        if (FAILED(AtlAxGetControl(Item(id), control.GetAddressOf())) || FAILED(control.As(&lines)) ||
            FAILED(lines->GetLines(text.Receive())))
            return result;
        std::u16string_view all = text.View();
        while (!all.empty()) {
            const std::size_t end = all.find(u'\n');
            result.emplace_back(all.substr(0, end));
            all.remove_prefix(end == std::u16string_view::npos ? all.size() : end + 1);
        }
        return result;
    }

    // What a user does: types into a field (replacing its text), chooses a combo box entry.
    void TypeInto(int id, std::u16string_view text)
    {
        SetFocus(Item(id));
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        User().Type(text);
    }
    bool Choose(int id, std::u16string_view entry) { return User().Choose(Item(id), entry); }
    bool Dirty() { return driver_->Page()->IsPageDirty() == S_OK; }

    // A host notification to the page, as the DTM sends it (the data of 9986, 9995 and 10242
    // an array of the parameter id and its value).
    HRESULT Notify(ULONG code, ULONG parameterId, const VARIANT& value = ScopedVariant().Get())
    {
        ScopedVariant data;
        MakeNotificationArray(ScopedVariant(parameterId).Get(), value, data.Receive());
        return driver_->As<IPageFramework>()->HostNotify(ScopedVariant(code).Get(), data.Get());
    }

    // The page's answer to host command 16 or 32.
    ScopedVariant Command(ULONG command)
    {
        ScopedVariant result;
        ComPtr<IPageCommands> commands = driver_->As<IPageCommands>();
        EXPECT_TRUE(commands);
        if (commands)
            commands->ExecuteCommand(ScopedVariant(command).Get(), result.Receive());
        return result;
    }
    // The (record, period) pairs of host command 32.
    std::vector<std::pair<ULONG, ULONG>> CyclicList()
    {
        std::vector<std::pair<ULONG, ULONG>> pairs;
        const ScopedVariant list = Command(32);
        if (list.type() != (VT_ARRAY | VT_VARIANT) || list.Get().parray == nullptr)
            return pairs;
        LONG upper = -1;
        SafeArrayGetUBound(list.Get().parray, 1, &upper);
        for (LONG i = 0; i <= upper; ++i) {
            ScopedVariant pair;
            SafeArrayGetElement(list.Get().parray, &i, pair.Receive());
            ScopedVariant id, period;
            LONG first = 0, second = 1;
            SafeArrayGetElement(pair.Get().parray, &first, id.Receive());
            SafeArrayGetElement(pair.Get().parray, &second, period.Receive());
            pairs.emplace_back(id.Get().ulVal, period.Get().ulVal);
        }
        return pairs;
    }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    frame::FrameWindow window_;
    std::unique_ptr<frame::PageDriver> driver_;
};

// The pages on a configured DTM of the module with the frame's DP-V1 channel in front of a
// simulated K71.40.
class PageDtmTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        configured_ = std::make_unique<frame::ConfiguredDtm>(u"TT 4711", u"planningEngineer",
                                                             frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, configured_->Configured());
        IUnknown* dtm = configured_->Dtm();
        ASSERT_EQ(S_OK, session_.MakeChannel({}, dtm));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(dtm, frame::kTransmitterStationAddress));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf())));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes_.GetAddressOf())));
    }
    void TearDown() override
    {
        Close();
        access_.Reset();
        attributes_.Reset();
        if (session_.Channel() != nullptr)
            session_.Channel()->CloseAll();
        configured_.reset();
    }

    IUnknown* Dtm() const { return configured_->Dtm(); }
    frame::SimulatedTransmitter& Device() { return *session_.Transmitter(); }
    frame::Dpv1Channel& Channel() { return *session_.Channel(); }
    HRESULT Open(const char16_t* className) { return OpenOn(className, Dtm()); }

    void GoOnline()
    {
        ComPtr<IDtm> dtm;
        ASSERT_EQ(S_OK, Dtm()->QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf())));
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, dtm->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done));
        ASSERT_TRUE(PumpUntil([&] { return configured_->State() == 12; })) << configured_->State();
        // The device check, which the connect's answer queued for the worker, has given its verdict.
        Settle();
    }
    // What the DTM's worker had to tell the frame until now has come, the frame's queue
    // dispatched on the way.
    void Settle() { ASSERT_TRUE(WorkerToldAll(Dtm(), *configured_->Log())); }

    // The DTM's data set.
    ScopedVariant Value(ULONG id)
    {
        ScopedVariant value;
        EXPECT_EQ(S_OK, access_->GetParameterValue(ScopedVariant(id).Get(), value.Receive())) << id;
        return value;
    }
    HRESULT SetValue(ULONG id, const ScopedVariant& value)
    {
        return access_->SetParameterValue(ScopedVariant(id).Get(), value.Get());
    }
    ULONG StateFlags(ULONG id)
    {
        ScopedVariant flags, word;
        attributes_->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(ULONG{0x4000}).Get(), flags.Receive());
        VariantChangeType(word.Receive(), flags.ptr(), 0, VT_UI4);
        return word.Get().ulVal;
    }
    // The writes the DTM sent the device so far.
    std::size_t WriteRequests()
    {
        std::size_t count = 0;
        for (const frame::ChannelRequest& request : Channel().Requests())
            count += request.fields && request.fields->element == frame::Dpv1Element::WriteRequest ? 1 : 0;
        return count;
    }

    std::unique_ptr<frame::ConfiguredDtm> configured_;
    ComPtr<IParameterAccess2> access_;
    ComPtr<IParameterAttributes> attributes_;
};

}  // namespace k7140::test
