// The built module online, its views hosted by the stand-in frame in its dispatching mode: the
// frame's loop runs at every callback of the DTM and at every send of the frame's thread to the
// DTM's worker, those of the frame thread's own work (the calls it serves for the worker as
// they come, such as the cyclic reads, and the answers of the bus, which come whenever they
// come, are no points). The user's step runs inside a chosen one. The user's own command is
// no work of the frame thread's own where the frame's loop carried it out inside a call it
// served (a cyclic read the worker queued before the user's click is served first, and its
// loop dispatches the click): its save requests are still points of the step, and so are its
// sends where the step was armed inside that command: a send inside a served call may be the
// served call's own work, which a step armed outside it does not wait for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "integration/online_module.h"
#include "lib/controls_module.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace k7140::test {

class ViewsUnderADispatchingFrame : public OnlineModule {
protected:
    void SetUp() override
    {
        StartOnline();
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        Frame().project = std::make_shared<frame::FrameProject>();
        Frame().userInterfaces = std::make_shared<frame::UserInterfaceHost>();
        frame_ = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Dispatching);
        frame_->WatchSends();
        frame_->LeaveServedCallsOut();
        frame_->atCallback = [this](frame::Callback kind, unsigned) { Seen(kind); };
        frame_->atLeftOut = [this](frame::Callback kind) {
            if (userInput_ > 0 && InsideAServedCall() &&
                (armedInsideAServedCall_ || kind == frame::Callback::SaveRequest))
                Seen(kind);
        };
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
    }
    void TearDown() override
    {
        Frame().reentrancy.reset();
        Channel().SetReentrancy(nullptr);
        frame_.reset();
        if (Frame().userInterfaces)
            Frame().userInterfaces->CloseAll();
        OnlineModule::TearDown();
    }

    // While the user's click, keys or choice (or a close of the frame's the test makes) are
    // carried out: that command's points count for the step armed below wherever the frame's
    // loop ran it (see above).
    class UserInput {
    public:
        explicit UserInput(ViewsUnderADispatchingFrame& views) : views_(views) { ++views_.userInput_; }
        ~UserInput() { --views_.userInput_; }
        UserInput(const UserInput&) = delete;
        UserInput& operator=(const UserInput&) = delete;

    private:
        ViewsUnderADispatchingFrame& views_;
    };

    // What the user does inside the ordinal-th callback of the kind from now on (the frame's
    // points, and those of the user's input carried out inside a call the frame served).
    void During(frame::Callback kind, unsigned ordinal, std::function<void()> action)
    {
        duringKind_ = kind;
        duringOrdinal_ = ordinal;
        duringSeen_ = 0;
        armedInsideAServedCall_ = InsideAServedCall();
        during_ = std::move(action);
    }
    // Whether the step armed last has run.
    bool DuringDone() const { return !during_; }

    frame::UserInterfaceHost& Host() { return *Frame().userInterfaces; }
    // The user at the frame's window.
    frame::UiDriver User() { return frame::UiDriver(Host().Window().Window()); }
    bool ViewOpen() { return !Host().Open().empty(); }
    // A control of the open view's own dialog; null when no view is open.
    HWND ViewControl(int id)
    {
        return ViewOpen() ? GetDlgItem(frame::WindowOf(Host().Open().back().control.Get()), id) : nullptr;
    }
    // What the user's action left queued, carried out.
    static void DispatchPending() { PumpUntil([] { return true; }); }
    // The item a combo box shows.
    static std::string Shown(HWND combo)
    {
        char shown[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageW(combo, CB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(shown));
        return shown;
    }
    // The user chooses an item and what that queued is carried out; whether the combo box shows it.
    bool ChooseIn(HWND combo, std::u16string_view item)
    {
        const UserInput input(*this);
        const bool chosen = User().Choose(combo, item);
        DispatchPending();
        return chosen && Shown(combo) == WideToUtf8(item);
    }

    std::shared_ptr<frame::ReentrantFrame> frame_;

private:
    static bool InsideAServedCall()
    {
        DWORD caller = 0;
        return CoGetCallerTID(&caller) == S_OK;
    }
    void Seen(frame::Callback kind)
    {
        if (during_ && kind == duringKind_ && ++duringSeen_ == duringOrdinal_)
            std::exchange(during_, nullptr)();
    }

    std::function<void()> during_;
    frame::Callback duringKind_ = frame::Callback::Send;
    unsigned duringOrdinal_ = 1;
    unsigned duringSeen_ = 0;
    bool armedInsideAServedCall_ = false;
    int userInput_ = 0;
};

}  // namespace k7140::test
