// What holds after every step of the walk of the views: no choice of the user's is lost in
// silence.
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified
constexpr COLORREF kInvalidText = RGB(255, 0, 0);   // an editable row's text while refused

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

}  // namespace

void ViewsWalk::CheckChoices()
{
    CheckEntries();
    for (auto it = choices_.begin(); it != choices_.end();) {
        const auto& [id, choice] = *it;
        const std::string what = "the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(id) + " (step " +
                                 std::to_string(choice.step) + ")";
        const std::string value = std::to_string(choice.value);
        if (ValueText(id) == std::u16string(value.begin(), value.end())) {
            log_->Note(what + " is stored");
            it = choices_.erase(it);
            continue;
        }
        if (!ViewShown() || views_ != choice.view || !IsWindow(choice.combo)) {
            log_->Broken("the view closed over " + what + ", neither stored nor refused: the DTM holds " +
                         Narrow(ValueText(id)));
            it = choices_.erase(it);
            continue;
        }
        const COLORREF painted = frame::PaintedTextColour(choice.combo);
        if (painted == kInvalidText) {
            log_->Note(what + " is shown refused");
            it = choices_.erase(it);
            continue;
        }
        if (!IsWindowEnabled(choice.combo)) {
            log_->Note(what + ": its row is read-only");
            it = choices_.erase(it);
            continue;
        }
        if (ValueOfItem(ShownIn(choice.combo)) == choice.value && painted == kModifiedText) {
            ++it;
            continue;
        }
        log_->Broken(what + " is neither stored, nor shown modified, nor shown refused: the row shows \"" +
                     Narrow(ShownIn(choice.combo)) + "\"" + (painted == kModifiedText ? " modified" : "") +
                     ", the DTM holds " + Narrow(ValueText(id)));
        it = choices_.erase(it);
    }
}

void ViewsWalk::CheckEntries()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& [id, entry] = *it;
        const std::string what = "the entry \"" + Narrow(entry.text) + "\" for " + std::to_string(id) + " in the " +
                                 (entry.table ? "TableView" : "IconView") + " (step " + std::to_string(entry.step) + ")";
        const std::u16string held = ValueText(id);
        if (entry.stores && held == *entry.stores) {
            log_->Note(what + " is stored");
            it = entries_.erase(it);
            continue;
        }
        if (held != entry.held) {
            log_->Note("another store made " + std::to_string(id) + " " + Narrow(held) + " over " + what);
            it = entries_.erase(it);
            continue;
        }
        if (entry.givenUp) {
            log_->Note(what + " went with the TableView the user cancelled or the frame closed");
            it = entries_.erase(it);
            continue;
        }
        if (!Shows(entry.view) || !IsWindow(entry.grid)) {
            log_->Broken("the view closed over " + what + ", neither stored nor refused: the DTM holds " + Narrow(held));
            it = entries_.erase(it);
            continue;
        }
        const std::string line = frame::GridLine(entry.grid, entry.name, entry.label);
        if (line.find("invalid") != std::string::npos) {
            log_->Note(what + " is shown refused: " + line);
            it = entries_.erase(it);
            continue;
        }
        if (!line.empty() && line.find("editable") == std::string::npos) {
            log_->Note(what + ": its row is read-only");
            it = entries_.erase(it);
            continue;
        }
        const bool applyOn = !entry.table || IsWindowEnabled(GetDlgItem(WindowOfView(entry.view), kViewApplyId));
        if (line.empty() && entry.table && applyOn) {
            // The TableView rebuilt its tree (the language switched) and shows another group; it
            // keeps the entry until Apply, OK, Cancel or the frame's close, which decide.
            log_->Note(what + ": its group is not shown, Apply on");
            ++it;
            continue;
        }
        if (line.find(" = " + Narrow(entry.text) + " [") != std::string::npos &&
            line.find("modified") != std::string::npos && applyOn) {
            ++it;
            continue;
        }
        log_->Broken(what + " is neither stored, nor shown modified" + (entry.table ? " with Apply on" : "") +
                     ", nor shown refused: the row shows \"" + line + "\"" +
                     (entry.table ? std::string(applyOn ? ", Apply on" : ", Apply off") : "") + ", the DTM holds " +
                     Narrow(held));
        it = entries_.erase(it);
    }
}

void ViewsWalk::NoteSettledChoices()
{
    for (auto it = choices_.begin(); it != choices_.end();) {
        const UserChoice& choice = it->second;
        // The frame's host forgets a view it closes before the close's calls: its window
        // still shows the row until the view goes.
        const bool shown = views_ == choice.view && IsWindow(choice.combo);
        const std::string what = "the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(it->first);
        if (shown && !IsWindowEnabled(choice.combo)) {
            log_->Note(what + ": its row is read-only");
            it = choices_.erase(it);
        } else if (shown && frame::PaintedTextColour(choice.combo) == kInvalidText) {
            log_->Note(what + " is shown refused");
            it = choices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace k7140::test
