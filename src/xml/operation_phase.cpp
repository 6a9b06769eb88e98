#include "xml/operation_phase.h"

#include <string>
#include <string_view>

#include "platform/automation/code_page.h"

namespace k7140 {
namespace {

struct PhaseRow {
    std::string_view text;
    LONG phase;
};

constexpr PhaseRow kOperationPhases[] = {
    {"notSupported", 0},
    {"engineering", 1},
    {"commissioning", 2},
    {"runtime", 4},
};

}  // namespace

HRESULT ParseOperationPhase(BSTR text, LONG* phase)
{
    if (phase == nullptr)
        return E_POINTER;
    if (text == nullptr)
        return E_FAIL;
    const std::string ansi = WideToAnsi(std::u16string_view(text, SysStringLen(text)));
    for (const PhaseRow& row : kOperationPhases) {
        if (row.text == ansi) {
            *phase = row.phase;
            return S_OK;
        }
    }
    return E_FAIL;
}

}  // namespace k7140
