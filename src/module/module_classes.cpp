#include "module/module_classes.h"

#include "dtm/dtm_thread.h"
#include "dtm/quortex_6620_revision_2.h"
#include "module/registration.h"

namespace k7140 {

namespace {

constexpr CATID kFdtDtmCategories[] = {
    MakeGuid("{036D1490-387B-11D4-86E1-00E0987270B9}"),
    MakeGuid("{036D1491-387B-11D4-86E1-00E0987270B9}"),
    MakeGuid("{036D1499-387B-11D4-86E1-00E0987270B9}"),  // also the bus category (PROFIBUS DP/V1)
};

constexpr CategoryMapEntry kDtmCategoryMap[] = {
    {CategoryMapEntry::Kind::Implemented, &kFdtDtmCategories[0]},
    {CategoryMapEntry::Kind::Implemented, &kFdtDtmCategories[1]},
    {CategoryMapEntry::Kind::Implemented, &kFdtDtmCategories[2]},
};

// The DTM takes its categories away itself before its script is run backwards.
HRESULT UpdateDtmRegistry(BOOL doRegister, const std::u16string& modulePath)
{
    if (!doRegister) {
        // Only memory that ran out stops the removal (see UnregisterModule).
        const HRESULT categories = UnregisterCategories(CLSID_Quortex_6620_Revision_2, DtmCategories());
        if (categories == E_OUTOFMEMORY)
            return categories;
    }
    return UpdateRegistryFromClassTable(CLSID_Quortex_6620_Revision_2, doRegister, modulePath);
}

HRESULT UpdateWorkerRegistry(BOOL doRegister, const std::u16string& modulePath)
{
    return UpdateRegistryFromClassTable(CLSID_DtmThread, doRegister, modulePath);
}

const char16_t* NoDescription()
{
    return nullptr;
}

const ObjectMapEntry kStaticEntries[] = {
    {&CLSID_Quortex_6620_Revision_2, &UpdateDtmRegistry, &CreateAggregatableObjectOf<Quortex_6620_Revision_2>, &NoDescription,
     &DtmCategories, nullptr},
    {&CLSID_DtmThread, &UpdateWorkerRegistry, &CreateAggregatableObjectOf<DtmThread>, &NoDescription, &NoCategories, nullptr},
};

}  // namespace

std::span<const ObjectMapEntry> StaticObjectMapEntries()
{
    return kStaticEntries;
}

std::span<const CategoryMapEntry> DtmCategories()
{
    return kDtmCategoryMap;
}

}  // namespace k7140
