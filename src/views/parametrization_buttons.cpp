// The Parametrization view's OK, Cancel and Apply, the "Apply changes?" question when pages
// hold changes, and its Tab key.
#include "dataset/toolkit_messages.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/code_page.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/parametrization.h"

namespace k7140 {
namespace {

// Yes, No and Cancel with the question icon.
constexpr ULONG kQuestionStyle = 35;
constexpr LONG kAnswerCancel = 2;
constexpr LONG kAnswerYes = 6;

// A toolkit message as the ANSI code page carries it.
std::u16string AnsiMessage(IUnknown* dtm, LONG id)
{
    ScopedBstr text;
    GetToolkitMessage(dtm, id, text.Receive());
    return AnsiToWide(WideToAnsi(text.View()));
}

}  // namespace

bool Parametrization::ShouldAskApplyChanges() const
{
    return online_ && editable_ && ApplyAllowed() && FirstDirtyPage() >= 0;
}

LONG Parametrization::AskApplyChanges()
{
    ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>();
    if (!services)
        return 0;
    ScopedBstr question(AnsiMessage(DtmObject(), kMessageApplyQuestion));
    ScopedBstr caption(AnsiMessage(DtmObject(), kMessageApplyTitle));
    ScopedVariant style(kQuestionStyle);
    LONG answer = 0;
    if (FAILED(services->ShowUserMessage(question.Get(), caption.Get(), style.Get(), &answer)))
        return 0;
    return answer;
}

void Parametrization::ShowFailedPage(LONG index)
{
    // The tree follows the page when it has an item for it.
    if (HTREEITEM item = FindPageItem(FirstTopLevelItem(), index))
        SelectTreeItem(item);
    ShowPage(index);
}

void Parametrization::AfterFailedApply(HWND applyButton)
{
    changeReported_ = true;
    if (online_ && editable_)
        EnableWindow(applyButton, TRUE);
}

bool Parametrization::BeforeClose()
{
    if (!ShouldAskApplyChanges())
        return true;
    // The question runs the frame's loop, where the frame may let the view go. Its close comes
    // inside the question's call and cannot wait there: the view answers it at once and holds
    // the release, as during an apply, until the answer has been acted on. The release then
    // finds the close gone ahead (a Yes that stored every page, a No) and asks nothing more,
    // or finds none (a Cancel, a Yes whose OK stopped on a page) and asks once itself. The
    // buttons and keys do nothing while the question is up.
    BusyScope asking(*this);
    const LONG answer = AskApplyChanges();
    if (answer == kAnswerCancel)
        return false;  // the view stays open, and no close is in progress
    if (answer == kAnswerYes)
        RunOk();  // applies, and closes unless a page fails
    else
        CloseNow();  // the user's No drops what the pages hold
    return false;
}

HRESULT Parametrization::OnTabKey(bool control, bool shift)
{
    if (control || !shift)
        return PageHost::OnTabKey(control, shift);  // Ctrl+Tab finds no tab control
    // Shift+Tab: the buttons' bookkeeping, then the page area itself.
    PageHost::OnTabKey(true, shift);
    SetFocus(PageArea());
    return S_OK;
}

}  // namespace k7140
