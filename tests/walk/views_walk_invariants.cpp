// What holds after every step of the walk of the views: no choice or entry of the user's is lost
// in silence, and a refusal is warranted, stops the command that met it, and stays while its
// row is in reach.
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified
constexpr COLORREF kInvalidText = RGB(255, 0, 0);   // an editable row's text while refused
constexpr int kInformationGrid = 6005;              // the grid of an IconView page

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

}  // namespace

Reach ViewsWalk::ReachOf(const UserChoice& choice)
{
    const bool shown = (GetWindowLongW(choice.control, GWL_STYLE) & WS_VISIBLE) != 0;  // a dialog page hides an unavailable row
    // A text field out of reach stays enabled, read-only.
    const bool readOnlyField =
        !choice.row->texts.empty() && (GetWindowLongW(choice.control, GWL_STYLE) & ES_READONLY) != 0;
    if (shown && IsWindowEnabled(choice.control) && !readOnlyField)
        return Reach::InReach;
    return DtmLetsEdit(choice.row->id) ? Reach::Moment : Reach::OutOfReach;
}

Reach ViewsWalk::ReachOf(const GridEntry& entry, const std::string& line)
{
    if (Contains(line, "unavailable"))
        return Reach::OutOfReach;
    if (!Contains(line, "editable"))
        return DtmLetsEdit(entry.id) ? Reach::Moment : Reach::OutOfReach;
    return Reach::InReach;
}

bool ViewsWalk::PageShown(const UserChoice& choice) { return IsWindowVisible(GetParent(choice.control)) != FALSE; }

bool ViewsWalk::PageShown(const GridEntry& entry)
{
    if (entry.table)
        return !frame::GridLine(entry.grid, entry.name, entry.label).empty();
    HWND view = WindowOfView(entry.view);
    for (HWND page = ::GetWindow(GetDlgItem(view, kIconViewPageAreaId), GW_CHILD); page != nullptr;
         page = ::GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page))
            return GetDlgItem(page, kInformationGrid) == entry.grid;
    return false;
}

bool ViewsWalk::RefusalWarranted(const std::string& what, bool outOfReach, bool listDropped, bool typedInvalid)
{
    if (outOfReach || listDropped || typedInvalid)
        return true;
    log_->Broken(what + " is shown refused, though its row is in reach and " +
                 (typedInvalid ? "" : "what the user chose or typed is valid there"));
    return false;
}

void ViewsWalk::CommandStoppedAt(const std::string& what, bool viewOpen, bool pageShown)
{
    step_.refusalMet = true;
    if (!viewOpen)
        log_->Broken("the user's command closed the view over " + what + ", which its row out of reach kept it from storing");
    else if (pageShown)
        step_.stopShown = true;
    else
        step_.stopsUnseen.push_back(what);
}

void ViewsWalk::CheckChoices()
{
    CheckEntries();
    // The user's own command that stores the view's pages (OK, Apply, Close answered Yes) made
    // as the step itself: a row out of reach it meets is refused by it, which stops there.
    const bool viewStored = step_.userOk || step_.userApply || (step_.userClose && LastAnswer() == Answer::Yes);
    for (auto it = choices_.begin(); it != choices_.end();) {
        UserChoice& choice = it->second;
        const ULONG id = choice.row->id;
        const std::string what = "the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(id) + " (step " +
                                 std::to_string(choice.step) + ")";
        if (Stored(choice)) {
            log_->Note(what + " is stored");
            it = choices_.erase(it);
            continue;
        }
        if (!ViewShown() || views_ != choice.view || !IsWindow(choice.control)) {
            if (!choice.refused && choice.declined == log_->Steps() && step_.frameClosedView) {
                log_->Note("the frame's close, which cannot keep the view open, went over " + what +
                           ", whose write the transmitter declined: the DTM keeps " + Narrow(ValueText(id)));
            } else if (!choice.refused) {
                log_->Broken("the view closed over " + what + ", neither stored nor refused: the DTM holds " +
                             Narrow(ValueText(id)));
            } else if (!step_.frameClosedView && (step_.userOk || (step_.userClose && LastAnswer() == Answer::Yes)) &&
                       choice.refused->inReach && DtmLetsEdit(id)) {
                // (A write of the command itself that took the row out of reach ended the
                // refusal, and the command may close over it.)
                log_->Broken("the user's " + std::string(step_.userOk ? "OK" : "Close answered Yes") +
                             " closed the view over " + what + ", shown refused at step " +
                             std::to_string(choice.refused->step) + " with its row in reach");
            } else {
                log_->Note("the view closed over " + what + ", shown refused");
            }
            it = choices_.erase(it);
            continue;
        }
        const Reach reach = ReachOf(choice);
        if (reach == Reach::Moment) {
            // Read-only while the DTM lets the parameter be edited: the view's editing is off for
            // a moment (the data-set lock asked for); the choice is followed on.
            log_->Note(what + ": its row is read-only for a moment");
            ++it;
            continue;
        }
        const COLORREF painted = frame::PaintedTextColour(choice.control);
        if (choice.refused) {
            const bool inReach = reach == Reach::InReach;
            if (inReach != choice.refused->inReach) {
                log_->Note(what + ", shown refused, is settled: its row " + (inReach ? "came back in reach" : "went out of reach"));
                it = choices_.erase(it);
                continue;
            }
            if (inReach && painted != kInvalidText) {
                log_->Broken(what + ", shown refused at step " + std::to_string(choice.refused->step) +
                             " with its row in reach, is no longer shown refused: the row shows \"" +
                             Narrow(ShownText(choice)) + "\"" + (painted == kModifiedText ? " modified" : "") +
                             ", the DTM holds " + Narrow(ValueText(id)));
                it = choices_.erase(it);
                continue;
            }
            ++it;
            continue;
        }
        if (painted == kInvalidText) {
            NoteRefusalShown(choice, what);
            ++it;
            continue;
        }
        if (reach == Reach::OutOfReach) {
            // Out of reach by another's store, the view gives the choice up as its row leaves
            // reach; met by the user's own command, that command refuses it and stops there.
            if (viewStored && !step_.frameClosedView) {
                log_->Note(what + ": its row is out of reach, and the command that met it stopped there");
                CommandStoppedAt(what, ViewShown(), PageShown(choice));
            } else {
                log_->Note(what + ": its row is read-only");
            }
            it = choices_.erase(it);
            continue;
        }
        if (ShowsTheChoice(choice) && painted == kModifiedText) {
            ++it;
            continue;
        }
        log_->Broken(what + " is neither stored, nor shown modified, nor shown refused: the row shows \"" +
                     Narrow(ShownText(choice)) + "\"" + (painted == kModifiedText ? " modified" : "") +
                     ", the DTM holds " + Narrow(ValueText(id)));
        it = choices_.erase(it);
    }
    // A command that stopped over rows out of reach on several pages shows the first of them.
    if (!step_.stopsUnseen.empty() && !step_.stopShown)
        log_->Broken("the user's command stopped over " + step_.stopsUnseen.front() +
                     " out of reach without showing its page");
    step_.stopsUnseen.clear();
    CheckStayedOpenForAReason();
    CheckDeclines();
}

void ViewsWalk::NoteRefusalShown(UserChoice& choice, const std::string& what)
{
    // Refused where its row is in reach: only a list that no longer offers the choice may.
    // (A text field offers whatever the user types.)
    bool offered = !choice.row->texts.empty();
    const LRESULT count = offered ? 0 : SendMessageW(choice.control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && !offered; ++i)
        offered = ItemValue(*choice.row, choice.control, i) == choice.value;
    if (RefusalWarranted(what, false, !offered, false))
        log_->Note(what + " is shown refused: its list no longer offers it");
    choice.refused = Refusal{log_->Steps(), true};
    step_.refusalMet = true;
}

void ViewsWalk::NoteRefusalsShownInside()
{
    // A refill refuses the choice its new list no longer offers, and the refusal stays when a
    // later store of the same step brings the choice back into the list, or goes with the view
    // the frame lets go in that step: it is judged by the list it shows with. (The frame's host
    // forgets a view it closes before the close's calls: its window shows the row until it goes.)
    for (auto& [combo, choice] : choices_) {
        if (choice.refused || views_ != choice.view || !IsWindow(choice.control))
            continue;
        if (Stored(choice))
            continue;
        if (ReachOf(choice) == Reach::Moment || frame::PaintedTextColour(choice.control) != kInvalidText)
            continue;
        NoteRefusalShown(choice, "the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(choice.row->id) +
                                     " (step " + std::to_string(choice.step) + ")");
    }
}

void ViewsWalk::CheckEntries()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        GridEntry& entry = it->second;
        const std::string what = "the entry \"" + Narrow(entry.text) + "\" for " + std::to_string(entry.id) + " in the " +
                                 (entry.table ? "TableView" : "IconView") + " (step " + std::to_string(entry.step) + ")";
        // (A text of a fixed length is held padded with spaces.)
        const std::u16string held = WithoutTrailingSpaces(ValueText(entry.id));
        if (entry.stores && held == *entry.stores && (!entry.declined || DeviceHolds(entry.id, *entry.stores))) {
            log_->Note(what + " is stored");
            it = entries_.erase(it);
            continue;
        }
        if (entry.givenUp) {
            log_->Note(what + " went with the TableView the user cancelled or the frame closed");
            it = entries_.erase(it);
            continue;
        }
        if (!Shows(entry.view) || !IsWindow(entry.grid)) {
            const bool byTheFrame = !entry.table && step_.frameClosedIconView;
            const bool usersClose = !byTheFrame && step_.gridStored == entry.view;
            if (entry.refused) {
                if (usersClose && entry.refused->inReach && DtmLetsEdit(entry.id))
                    log_->Broken("the user's command closed the view over " + what + ", shown refused at step " +
                                 std::to_string(entry.refused->step) + " with its row in reach");
                else
                    log_->Note("the view closed over " + what + ", shown refused");
            } else if (byTheFrame && !DtmLetsEdit(entry.id)) {
                log_->Note("the DTM holds " + std::to_string(entry.id) + " out of reach: " + what +
                           " went with the view the frame let go");
            } else {
                log_->Broken("the view closed over " + what + ", neither stored nor refused: the DTM holds " + Narrow(held));
            }
            it = entries_.erase(it);
            continue;
        }
        const std::string line = frame::GridLine(entry.grid, entry.name, entry.label);
        const bool applyOn = !entry.table || IsWindowEnabled(GetDlgItem(WindowOfView(entry.view), kViewApplyId));
        if (line.empty() && entry.table && (applyOn || entry.refused)) {
            // The TableView rebuilt its tree (the language switched) and shows another group; it
            // keeps the entry until Apply, OK, Cancel or the frame's close, which decide.
            log_->Note(what + ": its group is not shown" + (applyOn ? ", Apply on" : ""));
            ++it;
            continue;
        }
        const Reach reach = ReachOf(entry, line);
        if (reach == Reach::Moment) {
            log_->Note(what + ": its row is read-only for a moment");
            ++it;
            continue;
        }
        const bool shownRefused = Contains(line, "invalid");
        if (entry.refused) {
            const bool inReach = reach == Reach::InReach;
            if (inReach != entry.refused->inReach) {
                log_->Note(what + ", shown refused, is settled: its row " + (inReach ? "came back in reach" : "went out of reach"));
                it = entries_.erase(it);
                continue;
            }
            if (inReach && !shownRefused) {
                log_->Broken(what + ", shown refused at step " + std::to_string(entry.refused->step) +
                             " with its row in reach, is no longer shown refused: the row shows \"" + line +
                             "\", the DTM holds " + Narrow(held));
                it = entries_.erase(it);
                continue;
            }
            ++it;
            continue;
        }
        if (shownRefused) {
            if (RefusalWarranted(what, reach == Reach::OutOfReach, false, !entry.stores))
                log_->Note(what + " is shown refused: " + line);
            entry.refused = Refusal{log_->Steps(), reach == Reach::InReach};
            step_.refusalMet = true;
            if (reach == Reach::OutOfReach && step_.gridStored == entry.view && !step_.frameClosedIconView)
                CommandStoppedAt(what, Shows(entry.view), PageShown(entry));
            ++it;
            continue;
        }
        if (reach == Reach::OutOfReach && !Contains(line, "unavailable")) {
            log_->Note(what + ": its row is read-only");
            it = entries_.erase(it);
            continue;
        }
        // In reach, or unavailable under the entry (another store took it out of use): the view
        // keeps what the user typed, modified, for its next command to store or refuse.
        if (Contains(line, (" = " + Narrow(entry.text) + " [").c_str()) && Contains(line, "modified") && applyOn) {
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

void ViewsWalk::CheckStayedOpenForAReason()
{
    if (step_.armedRan || step_.frameClosedView || step_.frameClosedIconView || step_.refusalMet)
        return;
    // OK, or the IconView's Close, left its view open over a refusal out of reach that an
    // earlier command met and nothing else to be seen (a choice or entry still waiting, or one
    // refused in reach): that refusal stopped the command again, where it stops only the one
    // that met it.
    if (step_.userOk && ViewShown()) {
        bool reason = false;
        bool earlier = false;
        for (const auto& [combo, choice] : choices_) {
            if (choice.view != views_)
                continue;
            (choice.refused && !choice.refused->inReach ? earlier : reason) = true;
        }
        if (earlier && !reason)
            log_->Broken("the user's OK stayed open over a refusal out of reach that an earlier command met");
    }
    if (step_.userIconClose && !iconId_.empty() && step_.gridStored == iconId_ && Shows(iconId_)) {
        bool reason = false;
        bool earlier = false;
        for (const auto& [key, entry] : entries_) {
            if (entry.view != iconId_)
                continue;
            (entry.refused && !entry.refused->inReach ? earlier : reason) = true;
        }
        if (earlier && !reason)
            log_->Broken("the IconView's Close stayed open over a refusal out of reach that an earlier command met");
    }
}

void ViewsWalk::NoteSettledChoices()
{
    for (auto it = choices_.begin(); it != choices_.end();) {
        const UserChoice& choice = it->second;
        // The frame's host forgets a view it closes before the close's calls: its window
        // still shows the row until the view goes.
        const bool shown = views_ == choice.view && IsWindow(choice.control);
        if (shown && !choice.refused && ReachOf(choice) == Reach::OutOfReach) {
            log_->Note("the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(choice.row->id) +
                       ": its row is read-only");
            it = choices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace k7140::test
