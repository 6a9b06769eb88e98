#include <algorithm>
#include <utility>
#include "platform/ui/locale.h"

#include <mutex>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/system/handles.h"

namespace {

constexpr LONG ERROR_INVALID_FLAGS = 1004;
constexpr std::size_t kLongestSeparator = 3;

struct LocaleSettings {
    std::mutex lock;
    std::u16string decimal = u".";
    std::u16string thousand = u",";
};

LocaleSettings& Settings()
{
    static auto* settings = new LocaleSettings;
    return *settings;
}

bool Value(LCTYPE type, std::u16string* value)
{
    auto& settings = Settings();
    std::lock_guard guard(settings.lock);
    switch (type & 0xFFFF) {
    case LOCALE_SDECIMAL: *value = settings.decimal; return true;
    case LOCALE_STHOUSAND: *value = settings.thousand; return true;
    case LOCALE_ILANGUAGE: *value = u"0409"; return true;
    case LOCALE_SLANGUAGE: *value = u"English (United States)"; return true;
    case LOCALE_SENGLANGUAGE: *value = u"English"; return true;
    default: return false;
    }
}

template <class Char>
int Answer(const std::basic_string<Char>& text, Char* data, int size)
{
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (data == nullptr || size < needed) {
        SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        return 0;
    }
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = 0;
    return needed;
}

}  // namespace

LCID GetUserDefaultLCID() { return LOCALE_EN_US; }
LCID GetSystemDefaultLCID() { return LOCALE_EN_US; }
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(LOCALE_EN_US); }

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size)
{
    std::u16string value;
    if (size < 0 || !Value(type, &value)) {
        SetLastError(static_cast<DWORD>(size < 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FLAGS));
        return 0;
    }
    return Answer(value, data, size);
}

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size)
{
    std::u16string value;
    if (size < 0 || !Value(type, &value)) {
        SetLastError(static_cast<DWORD>(size < 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FLAGS));
        return 0;
    }
    return Answer(WideToAnsi(value), data, size);
}

BOOL SetLocaleInfoW(LCID, LCTYPE type, LPCWSTR data)
{
    if (data == nullptr || std::u16string_view(data).empty() || std::u16string_view(data).size() > kLongestSeparator) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    auto& settings = Settings();
    std::lock_guard guard(settings.lock);
    if (type == LOCALE_SDECIMAL)
        settings.decimal = data;
    else if (type == LOCALE_STHOUSAND)
        settings.thousand = data;
    else {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_FLAGS));
        return FALSE;
    }
    return TRUE;
}

BOOL SetLocaleInfoA(LCID locale, LCTYPE type, LPCSTR data)
{
    if (data == nullptr)
        return SetLocaleInfoW(locale, type, nullptr);
    const std::u16string wide = AnsiToWide(data);
    return SetLocaleInfoW(locale, type, wide.c_str());
}
