// The fourth walk's declined writes: the transmitter answers the next DP-V1 write of a followed
// row's record with an error, as the user's Apply or OK, the TableView's, or the frame's close
// writes it. The declined row may be the first, a middle or the last of the rows the store
// writes. What the user must see: the entry stays shown, modified or refused; after Apply or OK
// the view stays open, OK on a failing page, Apply with Apply on again; the frame's close, which cannot
// keep the view open, leaves the DTM's old value for that row and stores every other.
#include <algorithm>

#include "lib/device_layout.h"
#include "resources/view_resources.h"
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

// A DP-V1 error the device answers a write with (access denied).
const std::vector<BYTE> kWriteDeclined = {0x80, 0xB6, 0x00};

}  // namespace

void ViewsWalk::DeclineWrite(const ViewsStep& step)
{
    // The rows followed now: the user's choices in the view, the entries in the TableView.
    struct Followed {
        ULONG id;
        bool table;
    };
    std::vector<Followed> rows;
    for (const auto& [control, choice] : choices_)
        if (choice.view == views_ && ViewShown())
            rows.push_back({choice.row->id, false});
    for (const auto& [key, entry] : entries_)
        if (entry.table && !entry.givenUp && Shows(entry.view))
            rows.push_back({entry.id, true});
    if (rows.empty()) {
        log_->Note("no row is waiting to be stored: nothing to decline");
        return;
    }
    const Followed row = rows[step.pick % rows.size()];
    const auto record = Device().ElementRecord(row.id);
    if (!record) {
        log_->Note(std::to_string(row.id) + " has no record in the device");
        return;
    }
    Channel().AddFault(
        frame::ChannelFault(frame::RequestKind::Write).At(record->first, record->second).AnswerError(kWriteDeclined));
    declineArmed_ = true;
    log_->Note("the transmitter declines the next write of the record of " + std::to_string(row.id) + " (slot " +
               std::to_string(record->first) + ", index " + std::to_string(record->second) + ")");
    if (row.table) {
        if (step.answer == Answer::Cancel)
            FrameClosesGrid(1);
        else
            PressInTableView(step.answer == Answer::Yes ? 0 : 1);
        return;
    }
    if (step.answer == Answer::Cancel)
        CloseFromTheFrame(Answer::Yes, std::nullopt);
    else
        Press(step.answer == Answer::Yes ? kViewApplyId : kViewOkId, Answer::Yes);
}

void ViewsWalk::NoteDeclinedWrites()
{
    const std::vector<frame::ChannelRequest> requests = Channel().Requests();
    for (std::size_t at = requestsSeen_; at < requests.size(); ++at) {
        const frame::ChannelRequest& request = requests[at];
        if (request.answer != frame::AnswerChange::ErrorCode || !request.fields)
            continue;
        const std::pair<BYTE, BYTE> record{request.fields->slot, request.fields->index};
        step_.declined = true;
        bool followed = false;
        for (auto& [control, choice] : choices_)
            if (Device().ElementRecord(choice.row->id) == record && !DeviceHolds(choice.row->id, choice.held)) {
                choice.declined = log_->Steps();
                followed = true;
                log_->Note("the transmitter declined the write of the choice for " + std::to_string(choice.row->id));
            }
        for (auto& [key, entry] : entries_)
            if (Device().ElementRecord(entry.id) == record && !(entry.stores && DeviceHolds(entry.id, *entry.stores))) {
                entry.declined = log_->Steps();
                followed = true;
                log_->Note("the transmitter declined the write of the entry for " + std::to_string(entry.id));
            }
        if (!followed)
            log_->Note("the transmitter declined a write of slot " + std::to_string(record.first) + ", index " +
                       std::to_string(record.second));
    }
    requestsSeen_ = requests.size();
    // A decline not used by the step's writes is no longer wanted.
    if (std::exchange(declineArmed_, false))
        Channel().ClearFaults();
}

bool ViewsWalk::DeviceHolds(ULONG id, std::u16string_view value)
{
    const auto held = Device().ElementBytes(id);
    ScopedVariant text(value);
    ScopedVariant typed;
    return held && SUCCEEDED(VariantChangeType(typed.Receive(), text.ptr(), 0, Type(id))) &&
           frame::ElementValueBytes(typed.Get(), Type(id), static_cast<ULONG>(held->size())) == *held;
}

void ViewsWalk::CheckDeclines()
{
    if (!step_.declined)
        return;
    HWND window = ViewWindow();
    // The user's Apply or OK over a declined row: the view stays open (the checks of the choices
    // tell a view closed over it); OK shows a failing page, unless a refusal met by the same
    // command is what it shows, and Apply keeps the page shown and is on again.
    if ((step_.userOk || step_.userApply) && !step_.frameClosedView && window != nullptr) {
        bool declinedHere = false;
        bool pageShown = false;
        for (auto& [control, choice] : choices_) {
            if (choice.declined != log_->Steps() || choice.view != views_ || !IsWindow(choice.control))
                continue;
            declinedHere = true;
            pageShown = pageShown || PageShown(choice);
        }
        if (declinedHere && step_.userApply && !IsWindowEnabled(GetDlgItem(window, kViewApplyId)))
            log_->Broken("Apply is not on again after the transmitter declined a write of the user's Apply");
        if (declinedHere && step_.userOk && !pageShown && !step_.refusalMet)
            log_->Broken("the user's OK stopped over a declined write without showing a failing page");
    }
}

}  // namespace k7140::test
