// The registry file as another program may leave it. A text that is read is written again
// in proportion to its size and reads back to the same tree; the registry functions walk,
// change and free it without a crash.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/scoped_hkey.h"

using namespace k7140::fuzz;

namespace {

// Walks every key below root through the registry functions, one level at a time.
void WalkKeys(HKEY root)
{
    struct Level {
        HKEY key;
        DWORD next;
    };
    std::vector<Level> levels{{root, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        char16_t name[256];
        DWORD length = 256;
        const LONG found = RegEnumKeyEx(level.key, level.next++, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (found != ERROR_SUCCESS) {
            if (level.key != root)
                RegCloseKey(level.key);
            levels.pop_back();
            continue;
        }
        HKEY sub = nullptr;
        Require(length > 0 && length < 256 && name[length] == u'\0', "a key name is one the functions can open");
        if (RegOpenKeyEx(level.key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DWORD values = 0;
            RegQueryInfoKey(sub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                            nullptr);
            DWORD size = 0;
            RegQueryValueEx(sub, nullptr, nullptr, nullptr, nullptr, &size);
            levels.push_back({sub, 0});
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    registry_detail::RegNode tree;
    if (registry_detail::ParseTree(text, tree)) {
        const std::string written = registry_detail::SerializeTree(tree);
        // An escaped character takes five bytes where the text may have had one.
        Require(written.size() <= 5 * size + 32, "a tree is written in proportion to the text it was read from");
        registry_detail::RegNode back;
        Require(registry_detail::ParseTree(written, back), "a written tree reads again");
        Require(registry_detail::SerializeTree(back) == written, "a written tree reads back to the same tree");
    }

    // The same text as the process's registry file.
    static const std::string path = "/tmp/k7140-fuzz-registry-file-" + std::to_string(::getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    const std::string previous = std::getenv("K7140_REGISTRY") != nullptr ? std::getenv("K7140_REGISTRY") : "";
    ::setenv("K7140_REGISTRY", path.c_str(), 1);
    WalkKeys(HKEY_LOCAL_MACHINE);
    WalkKeys(HKEY_CURRENT_USER);
    ScopedHkey created;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, created.Receive(),
                       nullptr) == ERROR_SUCCESS) {
        const DWORD one = 1;
        Require(RegSetValueEx(created.Get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)) ==
                    ERROR_SUCCESS,
                "a value is written into a key just made");
        WalkKeys(HKEY_CURRENT_USER);
    }
    ::setenv("K7140_REGISTRY", previous.c_str(), 1);
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
    return 0;
}
