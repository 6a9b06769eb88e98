#include "catalogue/shared_catalogue.h"

#include "catalogue/catalogue_build.h"

namespace k7140 {

namespace {

std::shared_ptr<const SharedCatalogue> BuildSharedCatalogue()
{
    auto catalogue = std::make_shared<SharedCatalogue>();
    DataSet built;
    AddCatalogueRecords(&built, [&](const std::u16string& text) { catalogue->diagnostics.push_back(text); });
    FillNames(built, &catalogue->names);
    catalogue->records = built.ShareRecords();
    FillCatalogueLists(&catalogue->lists);
    return catalogue;
}

}  // namespace

const std::shared_ptr<const SharedCatalogue>& TheSharedCatalogue()
{
    // A function-local static is initialised exactly once, other threads waiting for it.
    static const std::shared_ptr<const SharedCatalogue> catalogue = BuildSharedCatalogue();
    return catalogue;
}

void FillNames(const DataSet& dataSet, std::vector<std::u16string>* names)
{
    INT count = 0;
    dataSet.CountParameterRecords(&count);
    names->reserve(names->size() + static_cast<std::size_t>(count));
    // The name of each catalogue index as it stands before any translation.
    for (INT index = 0; index < count; ++index)
        names->emplace_back(dataSet.RecordAt(index).Name());
}

}  // namespace k7140
