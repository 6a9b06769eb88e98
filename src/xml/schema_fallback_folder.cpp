#include "xml/schema_fallback_folder.h"

#include "xml/machine_setting.h"

namespace k7140 {

bool ReadFallbackSchemaFolder(std::u16string* folder)
{
    return ReadMachineSettingText(kSchemaPathsKey, kSchemaPathsValue, kSchemaPathBytes / sizeof(char16_t), folder);
}

}  // namespace k7140
