#include "xml/application_id.h"

#include <iterator>

namespace k7140 {
namespace {

constexpr const char* kApplicationIds[] = {
    "fdtAdjustSetValue", "fdtAssetManagement", "fdtAuditTrail", "fdtConfiguration",
    "fdtDiagnosis",      "fdtForce",           "fdtManagement", "fdtObserve",
    "fdtOfflineCompare", "fdtOfflineParameterize", "fdtOnlineCompare", "fdtOnlineParameterize",
};

bool SameText(std::u16string_view wide, const char* ascii)
{
    const std::string_view narrow(ascii);
    if (wide.size() != narrow.size())
        return false;
    for (std::size_t i = 0; i < wide.size(); ++i)
        if (wide[i] != static_cast<char16_t>(static_cast<unsigned char>(narrow[i])))
            return false;
    return true;
}

}  // namespace

const char* ApplicationIdName(LONG applicationId)
{
    if (applicationId < 1 || applicationId > static_cast<LONG>(std::size(kApplicationIds)))
        return nullptr;
    return kApplicationIds[applicationId - 1];
}

LONG ApplicationIdNumber(std::u16string_view name)
{
    for (LONG number = 1; number <= static_cast<LONG>(std::size(kApplicationIds)); ++number)
        if (SameText(name, kApplicationIds[number - 1]))
            return number;
    return 0;
}

}  // namespace k7140
