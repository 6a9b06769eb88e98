// The reset page: the physical block's reset command and its diagnosis bits. After the
// command has been applied, the page puts the stored command back to "No function"; after a
// warm start the device carried out, it marks the warm start in the stored diagnosis at once.
#pragma once

#include "pages/page_class.h"

namespace k7140 {

class Page_reset : public PageClass<Page_reset, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_reset";
    HRESULT ApplyParameterById(LONG parameterId) override;

private:
    // Applies the shown value when row and parameter are writable; *applied tells whether the
    // DTM applied it (done). since: the edit count when the apply began.
    HRESULT ApplyShownValue(LONG parameterId, LONG row, unsigned since, bool* applied);
    HRESULT AfterResetCommand(bool warmStartApplied, unsigned since);
};

}  // namespace k7140
