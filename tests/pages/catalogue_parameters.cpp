#include "pages/catalogue_parameters.h"

#include <map>

#include "catalogue/catalogue_build.h"

namespace k7140::test {

const CatalogueParameter* FindCatalogueParameter(LONG id)
{
    static const std::map<LONG, CatalogueParameter> parameters = [] {
        DataSet catalogue;
        AddCatalogueRecords(&catalogue);
        std::map<LONG, CatalogueParameter> byId;
        for (const ParameterRecord& record : catalogue.Records()) {
            const std::u16string name(record.Name());
            const bool readRecord = (record.stateFlags & 0x40) != 0 && name.starts_with(u"___R_read_");
            byId[record.id] = {name, record.vartype, record.valueKind, record.stateFlags, readRecord};
        }
        return byId;
    }();
    const auto found = parameters.find(id);
    return found != parameters.end() ? &found->second : nullptr;
}

}  // namespace k7140::test
