// The Parametrization view started by the frame while memory runs out at its outside controls,
// its pages or its release. The start fails and leaves nothing open, or the view opens whole;
// the next start with memory enough opens it whole. A control or page that is not installed
// leaves the view without it, as before. A release that ran out of memory answers a failure;
// the next one answers TRUE, and the DTM lets the view go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IStatusBar.h"
#include "lib/controls_module.h"
#include "lib/dtm_life.h"
#include "lib/frame_session.h"
#include "lib/frame_window.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "out_of_memory/dtm_sweep_frame.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
extern "C" HRESULT DllRegisterServer();

namespace k7140::test {

bool ParametrizationViewLinked();  // dtm_sweep_view_class.cpp

namespace {

namespace fa = failing_allocation;

// The view's class and one of its pages (the views' headers and the frame's do not go together).
constexpr CLSID kParametrization = MakeGuid("{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}");
constexpr CLSID kSimulationInputPage = MakeGuid("{5C91C0E0-BF98-4064-B76F-084187B87A9B}");

// In place of a registered class for its scope: answers `answer` and makes nothing, or, with
// S_OK, makes the real class's object and has the `failing`th allocation of the thread after it
// fail.
class StandInFactory : public ClassFactoryBase {
public:
    StandInFactory(HRESULT answer, ComPtr<IClassFactory> real = nullptr, std::size_t failing = 0)
        : answer_(answer), real_(std::move(real)), failing_(failing)
    {
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (answer_ != S_OK)
            return answer_;
        const HRESULT hr = real_->CreateInstance(outer, iid, object);
        fa::FailNth(failing_);
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    HRESULT answer_;
    ComPtr<IClassFactory> real_;
    std::size_t failing_;
};

// The stand-in replaces `clsid` for its scope.
class ClassReplaced {
public:
    ClassReplaced(REFCLSID clsid, ComPtr<IClassFactory> factory)
    {
        EXPECT_EQ(S_OK, CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
    }
    ~ClassReplaced() { CoRevokeClassObject(cookie_); }
    ClassReplaced(const ClassReplaced&) = delete;
    ClassReplaced& operator=(const ClassReplaced&) = delete;

private:
    DWORD cookie_ = 0;
};

// What the frame makes for a call, made with no allocation failing.
template <class Make>
auto Quietly(Make make)
{
    const fa::NoFailures quiet;
    return make();
}

void DispatchQueued()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// A configured DTM of the module (this program), hosted by a frame whose own calls never fail,
// and the frame's window that shows its Parametrization view in place.
class ViewStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_TRUE(ParametrizationViewLinked());
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        ASSERT_EQ(S_OK, DllRegisterServer());
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        ComObject<QuietFrame>* container = nullptr;
        ASSERT_EQ(S_OK, ComObject<QuietFrame>::CreateInstance(&container, std::make_shared<frame::CallLog>(), settings));
        container_.Attach(static_cast<IFdtContainer*>(container));
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Quortex_6620_Revision_2, IID_PPV_ARGS(factory.GetAddressOf())));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(dtm_.GetAddressOf())));
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(S_OK, dtm_.As(&persist));
        ASSERT_EQ(S_OK, persist->InitNew());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, dtm_->Environment(ScopedBstr(u"TT 101"), container_.Get(), &ok));
        ASSERT_EQ(VARIANT_TRUE, ok);
        ASSERT_EQ(S_OK, dtm_->InitNew(ScopedBstr(frame::kK7140DeviceType), &ok));
        ASSERT_EQ(VARIANT_TRUE, ok);
        ASSERT_EQ(S_OK, dtm_->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")), &ok));
        ASSERT_EQ(VARIANT_TRUE, ok);
        // The view as it opens with memory enough.
        ASSERT_TRUE(Start());
        clean_ = Drawn();
        ASSERT_NE(std::string::npos, clean_.find("text pane 0x20000: \"Norvel\"")) << clean_;
        Close();
    }
    void TearDown() override
    {
        fa::StopFailing();
        Close();
        if (dtm_) {
            VARIANT_BOOL released = VARIANT_FALSE;
            dtm_->PrepareToRelease(&released);
        }
        dtm_.Reset();
        container_.Reset();
        window_.reset();
        DispatchQueued();
        CoUninitialize();
    }

    // The view made and shown with memory enough, then started (a failure armed meanwhile may
    // hit the start alone); whether it started. One that did not is let go as the frame lets
    // it go.
    bool Start()
    {
        HRESULT hr = S_OK;
        VARIANT_BOOL started = VARIANT_FALSE;
        {
            const fa::NoFailures quiet;
            ComPtr<IClassFactory> factory;
            EXPECT_EQ(S_OK, DllGetClassObject(kParametrization, IID_PPV_ARGS(factory.GetAddressOf())));
            EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(view_.GetAddressOf())));
            if (window_ == nullptr)
                window_ = std::make_unique<frame::FrameWindow>();
            EXPECT_EQ(S_OK, window_->Show(view_.Get()));
        }
        {
            const ScopedBstr call = Quietly([] { return ScopedBstr(frame::UserInterfaceHost::FunctionCall(149)); });
            const ScopedBstr invokeId = Quietly([] { return ScopedBstr(u"{6D2A4C1E-0B7F-4E58-9A31-2F5C8D7E6B40}"); });
            ComPtr<IDtm> dtm = dtm_;
            hr = view_->Init(invokeId.Get(), call.Get(), dtm.Get(), &started);
            fa::StopFailing();
        }
        const fa::NoFailures quiet;
        if (hr == S_OK && started == VARIANT_TRUE)
            return true;
        EXPECT_TRUE(FAILED(hr) || started == VARIANT_FALSE) << std::hex << hr;
        Close();
        return false;
    }

    // Asks the view to end its work (a failure armed meanwhile hits it alone): its answer.
    HRESULT PrepareToRelease(VARIANT_BOOL* released)
    {
        const HRESULT hr = view_->PrepareToRelease(released);
        fa::StopFailing();
        return hr;
    }

    // Lets the view go as the frame's close does, and checks that nothing else holds it.
    void Close()
    {
        if (view_ == nullptr)
            return;
        const fa::NoFailures quiet;
        VARIANT_BOOL released = VARIANT_FALSE;
        view_->PrepareToRelease(&released);
        window_->Remove(view_.Get());
        DispatchQueued();
        view_->AddRef();
        EXPECT_EQ(1u, view_->Release()) << "the view is held after its release";
        view_.Reset();
    }

    std::string Drawn()
    {
        const fa::NoFailures quiet;
        return frame::RenderWindowTree(frame::WindowOf(view_.Get()));
    }

    // After a start that failed: nothing of it is left open, and the next one opens whole.
    void NextStartOpensWhole(const std::string& point)
    {
        EXPECT_EQ(nullptr, view_.Get()) << point;
        EXPECT_EQ(0u, window_->ShownCount()) << point << ": a view that could not start stays shown";
        ASSERT_TRUE(Start()) << point << ": the next start with memory enough failed";
        EXPECT_EQ(clean_, Drawn()) << point << ": the next start opened another view";
        Close();
    }

    ComPtr<IFdtContainer> container_;
    ComPtr<IDtm> dtm_;
    std::unique_ptr<frame::FrameWindow> window_;
    ComPtr<IDtmActiveXControl> view_;
    std::string clean_;
};

struct ControlCase {
    const char* name;
    CLSID control;
    HRESULT answer;
    bool opens;  // the view opens without it
};

const ControlCase kControlCases[] = {
    {"StatusBarOutOfMemory", CLSID_FdtStatusBarCtrl, E_OUTOFMEMORY, false},
    {"StatusBarMissing", CLSID_FdtStatusBarCtrl, E_FAIL, true},
    {"KeyboardHookOutOfMemory", CLSID_KeyboardHook, E_OUTOFMEMORY, false},
    {"KeyboardHookMissing", CLSID_KeyboardHook, REGDB_E_CLASSNOTREG, true},
    {"PageOutOfMemory", kSimulationInputPage, E_OUTOFMEMORY, false},
    {"PageMissing", kSimulationInputPage, E_FAIL, true},
};

class ViewControlAnswering : public ViewStart, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ViewControlAnswering, OpensWithoutAMissingOneAndNotShortOfMemory)
{
    const ControlCase& c = GetParam();
    {
        const ClassReplaced replaced(c.control, ComPtr<IClassFactory>(new StandInFactory(c.answer)));
        const bool started = Start();
        EXPECT_EQ(c.opens, started);
        if (started)
            Close();
    }
    NextStartOpensWhole(c.name);
}

INSTANTIATE_TEST_SUITE_P(Controls, ViewControlAnswering, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// From the keyboard hook's creation on, the start makes the pages, the hook's advise, the
// function's hold, the status bar with its panes and the DTM's calls: its allocations failing
// in turn, every fifth (every one with K7140_OOM_SWEEP=full).
TEST_F(ViewStart, EachAllocationAfterTheKeyboardHookFailingInTurn)
{
    const char* sweep = std::getenv("K7140_OOM_SWEEP");
    const std::size_t step = sweep != nullptr && std::string(sweep) == "full" ? 1 : 5;
    ComPtr<IClassFactory> hook;
    ASSERT_EQ(S_OK, CoGetClassObject(CLSID_KeyboardHook, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(hook.GetAddressOf())));
    for (std::size_t k = 1;; k += step) {
        const std::string point = "allocation " + std::to_string(k) + " after the hook";
        bool started = false;
        {
            const ClassReplaced replaced(CLSID_KeyboardHook, ComPtr<IClassFactory>(new StandInFactory(S_OK, hook, k)));
            started = Start();
        }
        if (!fa::Failed()) {
            EXPECT_TRUE(started);
            Close();
            break;  // past the start's last allocation
        }
        if (started) {
            EXPECT_EQ(clean_, Drawn()) << point << ": the view opened short of something";
            Close();
        } else {
            NextStartOpensWhole(point);
        }
        if (HasFatalFailure())
            return;
    }
}

// Each allocation of the frame's close failing in turn (the release, then the view taken out of
// the frame's window): the release answers a failure and the next one TRUE, or TRUE at once;
// the view's window goes, and the DTM lets the view go.
TEST_F(ViewStart, EachAllocationOfTheCloseFailingInTurn)
{
    for (std::size_t k = 1;; ++k) {
        const std::string point = "allocation " + std::to_string(k) + " of the close";
        ASSERT_TRUE(Start()) << point;
        const HWND window = Quietly([&] { return frame::WindowOf(view_.Get()); });
        ASSERT_TRUE(IsWindow(window));
        VARIANT_BOOL released = VARIANT_FALSE;
        fa::FailNth(k);
        HRESULT hr = view_->PrepareToRelease(&released);
        try {
            window_->Remove(view_.Get());
        } catch (const std::bad_alloc&) {
            // The frame's own list; the view's methods answer codes.
        }
        fa::StopFailing();
        const bool reached = fa::Failed();
        if (hr != S_OK || released != VARIANT_TRUE) {
            EXPECT_TRUE(FAILED(hr) || released == VARIANT_FALSE) << point;
            hr = Quietly([&] { return view_->PrepareToRelease(&released); });
            EXPECT_EQ(S_OK, hr) << point;
            EXPECT_EQ(VARIANT_TRUE, released) << point << ": the release asked again did not end the view";
        }
        Close();
        EXPECT_FALSE(IsWindow(window)) << point << ": the view's window stayed";
        if (!reached)
            break;
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace k7140::test
