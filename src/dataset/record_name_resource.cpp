#include "dataset/record_name_resource.h"

namespace k7140 {

std::u16string LoadRecordNameResource(LONG)
{
    return {};
}

}  // namespace k7140
