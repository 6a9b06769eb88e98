#include "dataset/parameter_context.h"

#include "interfaces/IServiceCommand.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

namespace {

// The diagnostic-reporter command of IServiceCommand: the text is reported unchanged.
constexpr LONG kCommandReportText = 16;

}  // namespace

void ReportTextToDtm(IUnknown* dtm, std::u16string_view text)
{
    if (auto command = QueryDtm<IServiceCommand>(dtm)) {
        ScopedVariant code(kCommandReportText);
        ScopedVariant data(text);
        command->ExecuteCommand(code.Get(), data.Get());
    }
}

}  // namespace k7140
