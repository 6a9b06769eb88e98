#include "channels/channel_store.h"

#include <algorithm>

#include "platform/automation/enum_variant.h"
#include "platform/automation/scoped_variant.h"

namespace frame {
namespace {

// An enumerator over a copy of the store's channels, as VT_DISPATCH items.
class ChannelEnumerator : public ComObjectRoot, public IEnumVARIANT {
public:
    explicit ChannelEnumerator(std::vector<ComPtr<IFdtChannel>> items, ULONG next = 0)
        : items_(std::move(items)), next_(next)
    {
    }

    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<ChannelEnumerator, IEnumVARIANT>()};
        return map;
    }

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override
    {
        if (items == nullptr || (fetched == nullptr && count != 1))
            return E_POINTER;
        ULONG given = 0;
        for (; given < count && next_ < items_.size(); ++given, ++next_) {
            VariantInit(&items[given]);
            items[given].vt = VT_DISPATCH;
            items[given].pdispVal = items_[next_].Get();
            items[given].pdispVal->AddRef();
        }
        if (fetched != nullptr)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const std::size_t left = items_.size() - next_;
        next_ += static_cast<ULONG>(std::min<std::size_t>(count, left));
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        return ComObject<ChannelEnumerator>::CreateInstance(IID_PPV_ARGS(copy), items_, next_);
    }

private:
    std::vector<ComPtr<IFdtChannel>> items_;
    ULONG next_ = 0;
};

}  // namespace

std::span<const InterfaceMapEntry> ChannelStore::InterfaceMap()
{
    using T = ChannelStore;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IChannelStore>(),
        InterfaceEntry<T, IDispatch, IChannelStore>(),
        InterfaceEntry<T, IFdtChannelCollection>(),
    };
    return map;
}

IFdtChannel* ChannelStore::Find(const VARIANT& key) const
{
    if (key.vt == VT_BSTR) {
        const auto found = channels_.find(std::u16string(key.bstrVal, SysStringLen(key.bstrVal)));
        return found == channels_.end() ? nullptr : found->second.Get();
    }
    ScopedVariant position;
    if (FAILED(VariantChangeType(position.Receive(), &key, 0, VT_I4)) || position.Get().lVal < 1 ||
        static_cast<std::size_t>(position.Get().lVal) > order_.size())
        return nullptr;
    return channels_.at(order_[static_cast<std::size_t>(position.Get().lVal) - 1]).Get();
}

HRESULT ChannelStore::GetItem(VARIANT* key, IUnknown** item)
{
    if (key == nullptr || item == nullptr)
        return E_POINTER;
    *item = nullptr;
    IFdtChannel* channel = Find(*key);
    if (channel == nullptr)
        return S_FALSE;
    return channel->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(item));
}

HRESULT ChannelStore::Item(VARIANT key, IFdtChannel** channel)
{
    if (channel == nullptr)
        return E_POINTER;
    *channel = Find(key);
    if (*channel == nullptr)
        return E_INVALIDARG;
    (*channel)->AddRef();
    return S_OK;
}

HRESULT ChannelStore::get_Count(LONG* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<LONG>(order_.size());
    return S_OK;
}

HRESULT ChannelStore::get__NewEnum(IUnknown** enumerator)
{
    if (enumerator == nullptr)
        return E_POINTER;
    *enumerator = nullptr;
    std::vector<ComPtr<IFdtChannel>> items;
    items.reserve(order_.size());
    for (const std::u16string& name : order_)
        items.push_back(channels_.at(name));
    return ComObject<ChannelEnumerator>::CreateInstance(IID_IUnknown, reinterpret_cast<void**>(enumerator), std::move(items));
}

HRESULT ChannelStore::Clear()
{
    // The channels go only after the store is empty, in case one calls back into it.
    auto channels = std::move(channels_);
    channels_.clear();
    order_.clear();
    return S_OK;
}

HRESULT ChannelStore::Add(IFdtChannel* channel, VARIANT* key)
{
    if (channel == nullptr || key == nullptr)
        return E_POINTER;
    if (key->vt != VT_BSTR || SysStringLen(key->bstrVal) == 0)
        return E_INVALIDARG;
    std::u16string name(key->bstrVal, SysStringLen(key->bstrVal));
    if (channels_.count(name) != 0)
        return E_INVALIDARG;
    // Room in the order first: a store that runs out of memory keeps no channel it did not list.
    order_.reserve(order_.size() + 1);
    channels_.emplace(name, ComPtr<IFdtChannel>(channel));
    order_.push_back(std::move(name));
    return S_OK;
}

HRESULT ChannelStore::Remove(VARIANT* key)
{
    if (key == nullptr)
        return E_POINTER;
    if (key->vt != VT_BSTR)
        return E_INVALIDARG;
    const std::u16string name(key->bstrVal, SysStringLen(key->bstrVal));
    const auto found = channels_.find(name);
    if (found == channels_.end())
        return E_INVALIDARG;
    const ComPtr<IFdtChannel> channel = std::move(found->second);  // released after the store changed
    channels_.erase(found);
    order_.erase(std::find(order_.begin(), order_.end(), name));
    return S_OK;
}

}  // namespace frame
