#include "dataset/record_name_resource.h"

#include "platform/automation/code_page.h"
#include "platform/automation/string_resources.h"

namespace k7140 {

std::u16string LoadRecordNameResource(LONG id)
{
    // The text is read as ANSI into a buffer of 256 characters, as the record always did,
    // so a longer resource is cut to 255 characters. No module handle: the module's own
    // table is found among the registered ones.
    char buffer[256] = {};
    const int length = LoadStringA(nullptr, static_cast<UINT>(id), buffer, static_cast<int>(sizeof buffer));
    if (length <= 0)
        return {};
    return AnsiToWide(std::string_view(buffer, static_cast<std::size_t>(length)));
}

}  // namespace k7140
