#include "platform/automation/string_resources.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/system/function_boundary.h"

namespace {

struct Registration {
    HINSTANCE module;
    std::span<const StringTableEntry> table;
};

std::mutex& Lock()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Registration>& Registrations()
{
    static std::vector<Registration> registrations;
    return registrations;
}

std::optional<std::u16string_view> Find(HINSTANCE module, UINT id)
{
    std::lock_guard lock(Lock());
    for (const Registration& r : Registrations()) {
        if (module != nullptr && r.module != module)
            continue;
        for (const StringTableEntry& entry : r.table)
            if (entry.id == id && entry.text != nullptr)
                return std::u16string_view(entry.text);
    }
    return std::nullopt;
}

}  // namespace

void RegisterStringTable(HINSTANCE module, std::span<const StringTableEntry> table)
{
    std::lock_guard lock(Lock());
    auto& all = Registrations();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Registration& r) { return r.module == module; });
    if (found != all.end())
        found->table = table;
    else
        all.push_back({module, table});
}

void UnregisterStringTable(HINSTANCE module)
{
    std::lock_guard lock(Lock());
    auto& all = Registrations();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Registration& r) { return r.module == module; }), all.end());
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax)
{
    if (buffer == nullptr || bufferMax < 0)
        return 0;
    const auto text = Find(module, id);
    if (!text) {
        if (bufferMax > 0)
            buffer[0] = 0;
        return 0;
    }
    if (bufferMax == 0) {
        // The caller asked for the text itself: buffer is really an LPCWSTR*.
        *reinterpret_cast<LPCWSTR*>(buffer) = text->data();
        return static_cast<int>(text->size());
    }
    const std::size_t n = std::min(text->size(), static_cast<std::size_t>(bufferMax - 1));
    std::copy_n(text->data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax)
{
    return LastErrorBoundary(0, [&]() -> int {
        if (buffer == nullptr || bufferMax <= 0)
            return 0;
        const auto text = Find(module, id);
        if (!text) {
            buffer[0] = 0;
            return 0;
        }
        const std::string ansi = WideToAnsi(*text);
        const std::size_t n = std::min(ansi.size(), static_cast<std::size_t>(bufferMax - 1));
        std::memcpy(buffer, ansi.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    });
}
