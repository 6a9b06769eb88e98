// What holds after every step of the walk of the views: no choice of the user's is lost in
// silence.
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/ui/window.h"
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified
constexpr COLORREF kInvalidText = RGB(255, 0, 0);   // an editable row's text while refused

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

}  // namespace

void ViewsWalk::CheckChoices()
{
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

}  // namespace k7140::test
