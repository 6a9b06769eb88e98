#include "resources/string_table.h"

#include <cstdint>

#include "platform/automation/string_resources.h"
#include "platform/system/modules.h"

namespace k7140 {
namespace {

constexpr StringTableEntry kModuleStrings[] = {
    {kMessageUnsupportedDevice,
     u"The connected device '%s'\nis not supported by this DTM.\n\nCommunication aborted."},
    {kMessageConnectingTitle, u"Connecting"},
};

// The handle of the module that holds the table; a fixed stand-in when it cannot be told.
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    if (GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&kModuleStrings), &module))
        return module;
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7140));
}

class ModuleStringTable {
public:
    ModuleStringTable() : module_(ThisModule()) { RegisterStringTable(module_, kModuleStrings); }
    ~ModuleStringTable() { UnregisterStringTable(module_); }
    ModuleStringTable(const ModuleStringTable&) = delete;
    ModuleStringTable& operator=(const ModuleStringTable&) = delete;

private:
    HINSTANCE module_;
};

}  // namespace

void EnsureModuleStringTable()
{
    static const ModuleStringTable table;
}

}  // namespace k7140
