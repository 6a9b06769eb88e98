// What holds after every step of the walk of the data-set lock, and at each DTM's end.
#include <string>

#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "walk/lock_walk_world.h"

namespace k7140::test {
namespace {

bool DtmHoldsTheLock(const DtmMembers& m) { return m.dataSetLock == DataSetLock::Held; }

std::u16string ClassOf(HWND window)
{
    char16_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control the user can type into or choose in: visible and enabled, an edit field that is
// not read-only, or a list to choose from.
bool TakesInput(HWND control)
{
    if (!IsWindowVisible(control) || !IsWindowEnabled(control))
        return false;
    const std::u16string name = ClassOf(control);
    if (name == u"Edit")
        return (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) == 0;
    return name == u"ComboBox";
}

// The controls of a view's window, and the lines its hosted grids mark editable.
void CollectEditing(HWND window, std::vector<std::string>& editing)
{
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (TakesInput(child))
            editing.push_back(WideToUtf8(ClassOf(child)) + " " + std::to_string(GetDlgCtrlID(child)));
        const std::string lines = frame::HostedControlLines(child);
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = std::min(lines.find('\n', at), lines.size());
            const std::string line = lines.substr(at, end - at);
            if (line.find("editable") != std::string::npos)
                editing.push_back("grid line \"" + line + "\"");
            at = end + 1;
        }
        CollectEditing(child, editing);
    }
}

}  // namespace

std::vector<std::string> LockWalkWorld::ViewsEditingWithoutTheLock()
{
    std::vector<std::string> editing;
    const auto& open = frame::HostOf(*dtm_).Open();
    for (std::size_t i = 0; i < open.size(); ++i) {
        std::vector<std::string> controls;
        if (HWND window = frame::WindowOf(open[i].control.Get()))
            CollectEditing(window, controls);
        for (const std::string& control : controls)
            editing.push_back("view " + std::to_string(i + 1) + " (" + WideToUtf8(open[i].progId) + "): " + control);
    }
    return editing;
}

void LockWalkWorld::CheckInvariants()
{
    for (const std::string& fault : model_->TakeFaults())
        log_.Broken(fault);
    if (dtm_ == nullptr)
        return;
    const bool believed = DtmHoldsTheLock(self_->State());
    const frame::LockHolder holder = model_->Holder(Tag());
    if (believed != (holder == frame::LockHolder::Dtm))
        log_.Broken(std::string("the DTM believes it ") + (believed ? "holds" : "does not hold") +
                    " the lock, which the frame has held by " + frame::LockHolderName(holder));
    const std::vector<std::string> editing = ViewsEditingWithoutTheLock();
    if (holder == frame::LockHolder::Dtm)
        return;
    if (!editing.empty())
        log_.Broken("a view edits while the frame holds the lock for " + std::string(frame::LockHolderName(holder)) +
                    ": " + editing.front() + (editing.size() > 1 ? " and " + std::to_string(editing.size() - 1) + " more" : ""));
}

void LockWalkWorld::CheckEnd()
{
    for (const std::string& fault : model_->TakeFaults())
        log_.Broken(fault);
    if (model_->Holder(Tag()) == frame::LockHolder::Dtm && !model_->LastGiveBackFailed(Tag()))
        log_.Broken("the DTM is gone and the frame holds the lock for it, whose last give-back did not fail");
}

}  // namespace k7140::test
