#include "resources/type_library.h"

#include <vector>

#include "resources/class_table.h"

namespace k7140 {

const TypeLibRecord& ModuleTypeLibrary()
{
    static const std::vector<TypeLibInterface> interfaces = [] {
        std::vector<TypeLibInterface> list;
        for (const ClassTableRow& row : ClassTable())
            list.push_back({row.iid, row.interfaceName});
        return list;
    }();
    static const TypeLibRecord library{LIBID_QX_6620Lib, u"QX_6620Lib", u"NORVEL_K7140 1.0 type library", 1, 0, 1033,
                                       interfaces};
    return library;
}

}  // namespace k7140
