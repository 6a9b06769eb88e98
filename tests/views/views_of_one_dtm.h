// One DTM of the built module with the simulated transmitter under the dispatching frame, kept
// for all the tests of a suite in one process: a table over a view's pages or groups opens its
// view on it once, or once per case where the case closes the view, instead of starting a DTM
// for every row. Each case puts the DTM in the state its row needs before it edits (a block's
// mode, the sensor configuration, online or offline), and looks at the DTM and the device for
// its own parameter only, so it does not depend on what the cases before it stored.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "integration/views_under_a_dispatching_frame.h"
#include "lib/device_layout.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"

namespace k7140::test {

class ViewsOfOneDtm : public ViewsUnderADispatchingFrame {
public:
    // The frame answers the DTM's questions as told per close (Answer), "Yes" until then.
    void Start()
    {
        SetUp();
        started_ = !::testing::Test::HasFatalFailure();
        if (started_)
            Frame().dialogButton = u"buttonYes";
    }
    // Whether the start got the DTM online with the device checked.
    bool Started() const { return started_; }
    void Stop() { TearDown(); }

    using OnlineModule::Log;
    using OnlineModule::State;
    using OnlineModule::StateFlags;
    using OnlineModule::ValueText;
    using ViewsUnderADispatchingFrame::ChooseIn;
    using ViewsUnderADispatchingFrame::DispatchPending;
    using ViewsUnderADispatchingFrame::Host;
    using ViewsUnderADispatchingFrame::User;
    using ViewsUnderADispatchingFrame::ViewControl;
    using ViewsUnderADispatchingFrame::ViewOpen;

    IUnknown* Dtm() const { return configured_->Dtm(); }
    // The questions the DTM asked the frame's user so far.
    std::size_t Questions() const { return Log()->CallsOf("UserDialog").size(); }
    // The answer the frame's user gives to the next question.
    void Answer(const char16_t* button) { Frame().dialogScript = {button}; }

    // Online (state 12, the device checked) or offline; false when the DTM does not get there.
    bool BeOnline(bool online)
    {
        if ((State() == 12) == online)
            return true;
        if (!online)
            return GoOffline() && PumpUntil([&] { return State() != 12; });
        return Connect() && PumpUntil([&] { return State() == 12; }) && Checked();
    }
    // A value given to the DTM: written to the device online (as a view's Apply writes it),
    // stored in the data set offline.
    bool Put(ULONG id, LONG value)
    {
        if (State() != 12)
            return SUCCEEDED(access_->SetParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get()));
        VARIANT_BOOL done = VARIANT_FALSE;
        return access_->ApplyParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get(), &done) == S_OK &&
               done == VARIANT_TRUE;
    }
    // The DTM's value as text, a text parameter without the blanks that fill it to its length.
    std::u16string Held(ULONG id)
    {
        std::u16string text = ValueText(id);
        text.erase(text.find_last_not_of(u' ') + 1);
        return text;
    }
    // Whether the transmitter's memory holds the value for the parameter (given as text, in
    // the parameter's type as the DTM writes it).
    bool DeviceHolds(ULONG id, std::u16string_view value)
    {
        const auto held = Device().ElementBytes(id);
        ScopedVariant text(value);
        ScopedVariant typed;
        return held && SUCCEEDED(VariantChangeType(typed.Receive(), text.ptr(), 0, Type(id))) &&
               frame::ElementValueBytes(typed.Get(), Type(id), static_cast<ULONG>(held->size())) == *held;
    }
    // Whether the data set marks the parameter as differing from the device.
    bool MarkedDiffering(ULONG id) { return (StateFlags(id) & 0x02) != 0; }
    // The frame saves the DTM, as it does after the DTM's save request: whether the change
    // document the save sends the frame names the parameter.
    bool SaveNamesInItsChangeDocument(ULONG id)
    {
        ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
        ComPtr<IStream> stream;
        if (!persist || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf())))
            return false;
        const std::size_t changes = Log()->CallsOf("OnParameterChanged").size();
        if (persist->Save(stream.Get(), TRUE) != S_OK ||
            !PumpUntil([&] { return Log()->CallsOf("OnParameterChanged").size() > changes; }))
            return false;
        std::u16string document = Log()->CallsOf("OnParameterChanged")[changes].text;
        std::erase(document, u' ');
        const std::string mark = "id=\"" + std::to_string(id) + "\"";
        return document.find(std::u16string(mark.begin(), mark.end())) != std::u16string::npos;
    }

    // The view of the function opened; for the Parametrization view, its online upload ended,
    // since what it reads is shown over what the user chose meanwhile. False when it did not
    // open.
    bool OpenFunction(LONG functionId)
    {
        const std::size_t progress = Log()->CallsOf("OnProgress").size();
        if (Host().Open(Dtm(), frame::UserInterfaceHost::FunctionCall(functionId)).hr != S_OK)
            return false;
        if (functionId != kOnlineParameterize)
            return WorkerToldAll(u"the view opened");
        return PumpUntil([&] {
            const auto reports = Log()->CallsOf("OnProgress");
            return reports.size() > progress && reports.back().text.empty();
        });
    }
    bool OpenTableView()
    {
        const bool opened =
            Host().OpenClass(Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0)).hr == S_OK;
        DispatchPending();
        return opened;
    }
    // The user's click on a button of the open view, and what it queued carried out.
    void Click(int id)
    {
        User().Click(ViewControl(id));
        DispatchPending();
    }
    // The frame's close of the open view: it tells the view and lets it go.
    bool CloseFromTheFrame()
    {
        if (ViewOpen()) {
            VARIANT_BOOL closed = VARIANT_FALSE;
            Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
        }
        return PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; });
    }
    // Every view closed by the frame, its question answered No: what it holds is dropped.
    bool CloseViews()
    {
        while (ViewOpen()) {
            Answer(u"buttonNo");
            if (!CloseFromTheFrame())
                return false;
        }
        Frame().dialogScript.clear();
        return true;
    }
    // The open view's window, drawn as the user sees it (for failure messages).
    std::string Drawn()
    {
        if (!ViewOpen())
            return "no view open";
        return frame::RenderWindowTree(frame::WindowOf(Host().Open().back().control.Get()));
    }

    static constexpr LONG kOnlineParameterize = 149;
    static constexpr LONG kOfflineParameterize = 150;

protected:
    void TestBody() override {}

private:
    bool started_ = false;
};

// The world of a suite: made by its first test, given up after its last.
class WithViewsOfOneDtm {
protected:
    static ViewsOfOneDtm& World()
    {
        if (!world_) {
            world_ = std::make_unique<ViewsOfOneDtm>();
            world_->Start();
        }
        return *world_;
    }
    static void TearDownTestSuite()
    {
        if (!world_)
            return;
        world_->Stop();
        world_.reset();
    }

private:
    static inline std::unique_ptr<ViewsOfOneDtm> world_;
};

}  // namespace k7140::test
