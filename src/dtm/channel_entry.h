// One channel of the DTM's channel list, and the CLSID text by which channels name their class.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/automation/scoped_bstr.h"
#include "platform/com/guid.h"

namespace k7140 {

struct ChannelEntry {
    std::u16string name;  // the key of the channel; compared exactly, never empty
    CLSID clsid{};
    ScopedBstr parameterDocument;  // handed to the object after its initialisation; may be null
    ULONG parameterValue = 0;

    ChannelEntry Copy() const
    {
        ScopedBstr document;
        if (parameterDocument.Get() != nullptr)
            document.Allocate(parameterDocument.View());
        return {name, clsid, std::move(document), parameterValue};
    }
};

// The channel list: entries in insertion order, found by name in constant time.
class ChannelList {
public:
    // The position of the channel, or -1.
    LONG Find(std::u16string_view name) const;
    void Append(ChannelEntry entry);
    // Later entries move up.
    void Erase(std::size_t index);
    void Clear();

    const std::vector<ChannelEntry>& Entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const ChannelEntry& operator[](std::size_t index) const { return entries_[index]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<ChannelEntry> entries_;
    std::unordered_map<std::u16string, std::size_t> positions_;
};

// The 36 hexadecimal digits of a class id in the 8-4-4-4-12 form, either case, without braces;
// CO_E_CLASSSTRING for any other text.
HRESULT ParseChannelClsid(std::u16string_view text, CLSID* clsid);
// The class id as 36 upper-case hexadecimal digits with hyphens, without braces.
std::u16string ChannelClsidText(REFCLSID clsid);

}  // namespace k7140
