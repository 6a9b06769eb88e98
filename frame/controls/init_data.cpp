#include "controls/init_data.h"

#include <cstring>

#include "platform/automation/variant.h"

namespace frame_controls {
namespace {

constexpr DWORD kVersion = 0x0710;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kTrendValues = 6;

// Reads little-endian values from the front of the data, refusing to read past its end.
class Reader {
public:
    explicit Reader(std::span<const BYTE> data) : data_(data) {}
    bool Dword(DWORD* value)
    {
        if (data_.size() < 4)
            return false;
        *value = static_cast<DWORD>(data_[0]) | (static_cast<DWORD>(data_[1]) << 8) |
                 (static_cast<DWORD>(data_[2]) << 16) | (static_cast<DWORD>(data_[3]) << 24);
        data_ = data_.subspan(4);
        return true;
    }
    bool Word(WORD* value)
    {
        if (data_.size() < 2)
            return false;
        *value = static_cast<WORD>(data_[0] | (data_[1] << 8));
        data_ = data_.subspan(2);
        return true;
    }
    bool Bytes(std::size_t count, std::span<const BYTE>* out)
    {
        if (count > data_.size())
            return false;
        *out = data_.first(count);
        data_ = data_.subspan(count);
        return true;
    }
    std::size_t Left() const { return data_.size(); }

private:
    std::span<const BYTE> data_;
};

void ReadSettings(std::u16string_view text, std::map<std::u16string, std::u16string>* settings)
{
    while (!text.empty()) {
        const std::size_t end = text.find(u'|');
        const std::u16string_view entry = text.substr(0, end);
        const std::size_t colon = entry.find(u':');
        if (colon != std::u16string_view::npos) {
            std::u16string_view value = entry.substr(colon + 1);
            if (!value.empty() && value.front() == u' ')
                value.remove_prefix(1);
            (*settings)[std::u16string(entry.substr(0, colon))] = std::u16string(value);
        }
        if (end == std::u16string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

HRESULT ReadExtentData(std::span<const BYTE> data, ExtentData* out)
{
    if (out == nullptr)
        return E_POINTER;
    Reader reader(data);
    DWORD zero = 1, version = 0, cx = 0, cy = 0;
    if (data.size() < kHeaderSize || !reader.Dword(&zero) || !reader.Dword(&version) || !reader.Dword(&cx) ||
        !reader.Dword(&cy) || zero != 0 || version != kVersion)
        return E_FAIL;
    ExtentData read;
    read.extent = SIZE{static_cast<LONG>(cx), static_cast<LONG>(cy)};
    if (read.extent.cx < 0 || read.extent.cy < 0)
        return E_FAIL;
    while (reader.Left() > 0) {
        WORD type = 0;
        DWORD value = 0;
        if (!reader.Word(&type) || type != VT_I4 || !reader.Dword(&value))
            return E_FAIL;
        read.properties.push_back(static_cast<LONG>(value));
    }
    *out = std::move(read);
    return S_OK;
}

HRESULT ReadTrendData(std::span<const BYTE> data, TrendData* out)
{
    if (out == nullptr)
        return E_POINTER;
    Reader reader(data);
    DWORD zero = 1, length = 0;
    std::span<const BYTE> textBytes;
    if (!reader.Dword(&zero) || zero != 0 || !reader.Dword(&length) || length % 2 != 0 || length < 2 ||
        !reader.Bytes(length, &textBytes))
        return E_FAIL;
    std::u16string text(length / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(textBytes[2 * i] | (textBytes[2 * i + 1] << 8));
    if (text.back() != u'\0')
        return E_FAIL;
    text.pop_back();
    TrendData read;
    for (std::size_t i = 0; i < kTrendValues; ++i) {
        DWORD value = 0;
        if (!reader.Dword(&value))
            return E_FAIL;
        read.values.push_back(static_cast<LONG>(value));
    }
    ReadSettings(text, &read.settings);
    *out = std::move(read);
    return S_OK;
}

}  // namespace frame_controls
