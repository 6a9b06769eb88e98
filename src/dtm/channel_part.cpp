// The channel list and the channel objects: adding and removing channels, their states and
// child DTMs, the objects' initialisation and notifications, and their release.
#include "dtm/channel_part.h"

#include <algorithm>

#include "dtm/dtm_state_part.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IChannelSetup.h"
#include "interfaces/IFdtTopology.h"
#include "interfaces/IStateControl.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/enum_variant.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

std::u16string_view TextOf(BSTR text) { return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text)); }

bool MayInitializeAtOnce(LONG state) { return state >= kStateDataComplete && state <= kStateOnline; }

}  // namespace

HRESULT ParseChannelClsid(std::u16string_view text, CLSID* clsid)
{
    if (clsid == nullptr)
        return E_POINTER;
    if (text.size() != 36)
        return CO_E_CLASSSTRING;
    const std::u16string braced = u"{" + std::u16string(text) + u"}";
    return IIDFromString(braced.c_str(), clsid) == S_OK ? S_OK : CO_E_CLASSSTRING;
}

std::u16string ChannelClsidText(REFCLSID clsid)
{
    OLECHAR braced[39];
    StringFromGUID2(clsid, braced, 39);
    return std::u16string(braced + 1, 36);
}

ChannelPart::ChannelPart() = default;
ChannelPart::~ChannelPart() = default;

// ------------------------------------------------------------------ the list

LONG ChannelList::Find(std::u16string_view name) const
{
    const auto found = positions_.find(std::u16string(name));
    return found == positions_.end() ? -1 : static_cast<LONG>(found->second);
}

void ChannelList::Append(ChannelEntry entry)
{
    // Room first: a list that runs out of memory is left as it was, its positions whole.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(entries_.empty() ? 4 : entries_.size() * 2);
    positions_[entry.name] = entries_.size();
    entries_.push_back(std::move(entry));
}

void ChannelList::Erase(std::size_t index)
{
    positions_.erase(entries_[index].name);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < entries_.size(); ++i)
        positions_[entries_[i].name] = i;
}

void ChannelList::Clear()
{
    entries_.clear();
    positions_.clear();
}

LONG ChannelPart::FindChannel(std::u16string_view name) const
{
    return channels_.Find(name);
}

std::vector<std::u16string> ChannelPart::ChannelNames() const
{
    std::vector<std::u16string> names;
    names.reserve(channels_.size());
    for (const ChannelEntry& entry : channels_)
        names.push_back(entry.name);
    return names;
}

ComPtr<IUnknown> ChannelPart::ChannelObject(std::u16string_view name) const
{
    ComPtr<IUnknown> object;
    if (store_ == nullptr)
        return object;
    ScopedVariant key(name);
    store_->GetItem(key.AsInput(), object.GetAddressOf());
    return object;
}

HRESULT ChannelPart::DtmState(LONG* state)
{
    auto control = Query<IStateControl>();
    return control ? control->GetState(state) : E_NOINTERFACE;
}

HRESULT ChannelPart::GetChannelObjectAt(LONG index, IUnknown** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size() || store_ == nullptr)
        return E_FAIL;
    ScopedVariant key(std::u16string_view(channels_[static_cast<std::size_t>(index)].name));
    ComPtr<IUnknown> item;
    const HRESULT hr = store_->GetItem(key.AsInput(), item.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (item == nullptr)
        return E_FAIL;
    return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
}

HRESULT ChannelPart::GetChannelObject(VARIANT* key, IUnknown** object)
{
    return ComBoundary([&]() -> HRESULT {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (store_ == nullptr)
            return E_UNEXPECTED;
        ComPtr<IUnknown> item;
        const HRESULT hr = store_->GetItem(key, item.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (item == nullptr)
            return E_FAIL;
        return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    }, object);
}

HRESULT ChannelPart::GetChannels(IFdtChannelCollection** collection)
{
    return ComBoundary([&]() -> HRESULT {
        if (collection == nullptr)
            return E_POINTER;
        LONG state = 0;
        const HRESULT hr = DtmState(&state);
        if (FAILED(hr))
            return hr;
        if (!MayInitializeAtOnce(state))
            return S_FALSE;
        if (store_ == nullptr)
            return E_UNEXPECTED;
        *collection = nullptr;
        return store_->QueryInterface(IID_IFdtChannelCollection, reinterpret_cast<void**>(collection));
    }, collection);
}

HRESULT ChannelPart::GetChannelCount(LONG* count)
{
    return ComBoundary([&]() -> HRESULT {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<LONG>(channels_.size());
        return S_OK;
    }, count);
}

HRESULT ChannelPart::GetChannelCount(VARIANT* count)
{
    return ComBoundary([&]() -> HRESULT {
        if (count == nullptr)
            return E_POINTER;
        VariantClear(count);
        count->vt = VT_UI4;
        count->ulVal = static_cast<ULONG>(channels_.size());
        return S_OK;
    }, count);
}

// ------------------------------------------------------------------ states and child DTMs

HRESULT ChannelPart::GetChannelState(BSTR name, LONG* flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (flags == nullptr)
            return E_POINTER;
        *flags = 0;
        if (FindChannel(TextOf(name)) < 0)
            return S_OK;
        *flags = kChannelListed;
        LONG children = 0;
        const HRESULT hr = CountChildNodes(name, &children);
        if (FAILED(hr))
            return hr;
        if (children != 0)
            *flags |= kChannelHasChildDtms;
        return S_OK;
    }, flags);
}

HRESULT ChannelPart::GetChannelState(BSTR name, VARIANT* flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (flags == nullptr)
            return E_POINTER;
        LONG word = 0;
        const HRESULT hr = GetChannelState(name, &word);
        if (FAILED(hr))
            return hr;
        VariantClear(flags);
        flags->vt = VT_UI4;
        flags->ulVal = static_cast<ULONG>(word);
        return S_OK;
    }, flags);
}

HRESULT ChannelPart::CountChildNodes(BSTR name, LONG* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    DtmMembers& m = Members();
    ComPtr<IFdtTopology> topology;
    if (m.container == nullptr ||
        FAILED(m.container->QueryInterface(IID_IFdtTopology, reinterpret_cast<void**>(topology.GetAddressOf()))))
        return E_POINTER;
    ScopedBstr tag;
    if (auto control = Query<IStateControl>()) {
        const HRESULT hr = control->GetSystemTag(tag.Receive());
        if (FAILED(hr))
            return hr;
    }
    const ScopedBstr nodePath(std::u16string(tag.View()) + u"/" + std::u16string(TextOf(name)));
    ScopedBstr nodes;
    HRESULT hr = topology->GetChildNodes(tag.Get(), nodePath.Get(), nodes.Receive());
    if (FAILED(hr))
        return hr;
    if (m.xmlHandler == nullptr || nodes.Get() == nullptr)
        return E_FAIL;
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = m.xmlHandler->LoadXMLDocument(nodes.Get(), document.GetAddressOf(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return E_FAIL;
    const ScopedBstr query(u"FDT/DtmChildList/DtmSystemTagList/*");
    ComPtr<IXMLDOMNodeList> children;
    hr = document->selectNodes(query.Get(), children.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (children == nullptr)
        return E_POINTER;
    return children->get_length(count);
}

// ------------------------------------------------------------------ adding and removing

namespace {

// A channel just put in the store, taken out again unless it was listed.
class StoredUnlessListed {
public:
    StoredUnlessListed(IChannelStore* store, const std::u16string& key) : store_(store), key_(key) {}
    ~StoredUnlessListed()
    {
        if (!listed_)
            CallbackBoundary([&] {
                ScopedVariant key(std::u16string_view{key_});
                store_->Remove(key.AsInput());
            });
    }
    StoredUnlessListed(const StoredUnlessListed&) = delete;
    StoredUnlessListed& operator=(const StoredUnlessListed&) = delete;

    void Listed() { listed_ = true; }

private:
    IChannelStore* store_;
    const std::u16string& key_;
    bool listed_ = false;
};

}  // namespace

HRESULT ChannelPart::CreateStoredChannel(IChannelStore* store, const std::u16string& name, REFCLSID clsid,
                                         IUnknown** object)
{
    ComPtr<IUnknown> created;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(created.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    if (created == nullptr)
        return E_FAIL;
    ComPtr<IFdtChannel> channel;
    if (FAILED(created->QueryInterface(IID_IFdtChannel, reinterpret_cast<void**>(channel.GetAddressOf()))) ||
        channel == nullptr)
        return E_FAIL;
    ScopedVariant key(std::u16string_view{name});
    hr = store->Add(channel.Get(), key.AsInput());
    if (FAILED(hr))
        return hr;
    *object = created.Detach();
    return S_OK;
}

HRESULT ChannelPart::AddChannel(BSTR name, BSTR clsidText, bool notify, VARIANT_BOOL* added)
{
    if (added == nullptr)
        return E_POINTER;
    *added = VARIANT_FALSE;
    // A channel is known by its name: one without can be neither stored nor referenced.
    if (TextOf(name).empty())
        return E_INVALIDARG;
    // A listed name is there already, whatever the frame's topology says of it.
    if (FindChannel(TextOf(name)) >= 0)
        return S_FALSE;
    CLSID clsid{};
    HRESULT hr = ParseChannelClsid(TextOf(clsidText), &clsid);
    if (FAILED(hr))
        return hr;
    LONG state = 0;
    hr = DtmState(&state);
    if (FAILED(hr))
        return hr;
    if (state == kStateConstructing || state == kStateCreated)
        return E_FAIL;
    if (store_ == nullptr)
        return E_FAIL;

    const std::u16string key(TextOf(name));
    ComPtr<IUnknown> object;
    hr = CreateStoredChannel(store_.Get(), key, clsid, object.GetAddressOf());
    if (FAILED(hr))
        return hr;
    {
        // A channel the list could not take for want of memory leaves the store again: stored
        // and not listed, it could be neither found nor added anew.
        StoredUnlessListed stored(store_.Get(), key);
        channels_.Append({key, clsid, ScopedBstr(), 0});
        stored.Listed();
    }

    // Before the DTM has its environment the object waits for InitializeChannelObjects.
    if (!MayInitializeAtOnce(state)) {
        *added = VARIANT_TRUE;
        return S_OK;
    }
    ComPtr<IUnknown> stored;
    ScopedVariant itemKey(std::u16string_view{key});
    hr = store_->GetItem(itemKey.AsInput(), stored.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (stored == nullptr)
        return E_FAIL;
    VARIANT_BOOL done = VARIANT_FALSE;
    hr = InitChannelObject(stored.Get(), name, &done);
    if (FAILED(hr))
        return hr;
    if (done == VARIANT_TRUE) {
        if (notify) {
            MarkDataSetModified();
            channelsModified_ = 1;
        }
        *added = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT ChannelPart::AddChannel(BSTR name, BSTR clsid, VARIANT_BOOL* added)
{
    return ComBoundary([&]() -> HRESULT {
        if (added == nullptr)
            return E_POINTER;
        const HRESULT hr = AddChannel(name, clsid, true, added);
        return FAILED(hr) ? hr : S_OK;
    }, added);
}

HRESULT ChannelPart::RemoveChannelEntry(std::u16string_view name, VARIANT_BOOL* removed)
{
    if (removed == nullptr)
        return E_POINTER;
    *removed = VARIANT_FALSE;
    const LONG index = FindChannel(name);
    if (index < 0)
        return S_FALSE;
    if (store_ == nullptr)
        return E_FAIL;
    ScopedVariant key(name);
    const HRESULT hr = store_->Remove(key.AsInput());
    if (FAILED(hr))
        return hr;
    // The store may have called back into the DTM: the entry is found again.
    const LONG at = FindChannel(name);
    if (at >= 0)
        channels_.Erase(static_cast<std::size_t>(at));
    *removed = VARIANT_TRUE;
    return S_OK;
}

HRESULT ChannelPart::RemoveChannel(BSTR name, bool notify, VARIANT_BOOL* removed)
{
    if (removed == nullptr)
        return E_POINTER;
    LONG flags = 0;
    HRESULT hr = GetChannelState(name, &flags);
    if (FAILED(hr))
        return hr;
    if ((flags & (kChannelListed | kChannelHasChildDtms)) != kChannelListed)
        return S_FALSE;
    VARIANT_BOOL gone = VARIANT_FALSE;
    hr = RemoveChannelEntry(TextOf(name), &gone);
    if (FAILED(hr))
        return hr;
    if (notify) {
        MarkDataSetModified();
        channelsModified_ = 1;
    }
    *removed = VARIANT_TRUE;
    return S_OK;
}

HRESULT ChannelPart::RemoveChannel(BSTR name, VARIANT_BOOL* removed)
{
    return ComBoundary([&]() -> HRESULT {
        if (removed == nullptr)
            return E_POINTER;
        const HRESULT hr = RemoveChannel(name, true, removed);
        return FAILED(hr) ? hr : S_OK;
    }, removed);
}

// ------------------------------------------------------------------ the objects

HRESULT ChannelPart::InitChannelObject(IUnknown* object, BSTR name, VARIANT_BOOL* done)
{
    if (done == nullptr)
        return E_POINTER;
    *done = VARIANT_FALSE;
    if (object == nullptr)
        return E_POINTER;
    if (TextOf(name).empty())
        return E_INVALIDARG;
    ComPtr<IChannelObject> channel;
    if (FAILED(object->QueryInterface(IID_IChannelObject, reinterpret_cast<void**>(channel.GetAddressOf()))) ||
        channel == nullptr)
        return S_OK;
    // The channel keeps its owner without a reference: the DTM holds the channel.
    channel->SetOwner(Identity());
    if (const auto& container = Members().container)
        channel->SetContainer(container.Get());
    HRESULT hr = channel->SetName(name);
    if (FAILED(hr))
        return hr;
    LONG language = 0;
    auto control = Query<IStateControl>();
    hr = control ? control->GetLanguage(&language) : E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    hr = channel->Notify(ScopedVariant(kChannelNotifyLanguage), ScopedVariant(language));
    if (FAILED(hr))
        return hr;
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT ChannelPart::InitializeChannelObjects(VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        std::vector<ChannelEntry> snapshot;
        for (const ChannelEntry& entry : channels_)
            snapshot.push_back(entry.Copy());
        for (const ChannelEntry& entry : snapshot) {
            const ComPtr<IUnknown> object = ChannelObject(entry.name);
            const ScopedBstr name(std::u16string_view{entry.name});
            // A channel left uninitialised for want of memory fails the whole: the DTM would go on
            // without it. Other failures leave that channel as it is, as ever.
            VARIANT_BOOL initialized = VARIANT_FALSE;
            HRESULT hr = InitChannelObject(object.Get(), name.Get(), &initialized);
            if (IsMemoryFailure(hr))
                return hr;
            if (FAILED(hr) || initialized != VARIANT_TRUE)
                continue;
            if (entry.parameterDocument.Length() == 0 && entry.parameterValue == 0)
                continue;
            ComPtr<IChannelSetup> setup;
            if (SUCCEEDED(object->QueryInterface(IID_IChannelSetup, reinterpret_cast<void**>(setup.GetAddressOf()))) && setup &&
                IsMemoryFailure(hr = setup->SetChannelParameters(entry.parameterDocument.Get(), ScopedVariant(entry.parameterValue))))
                return hr;
        }
        LONG state = 0;
        if (SUCCEEDED(DtmState(&state)) && state == kStateLoaded)
            NotifyChannels(kChannelNotifyLoaded, ScopedVariant());
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

HRESULT ChannelPart::NotifyChannels(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        for (const std::u16string& name : ChannelNames()) {
            const ComPtr<IUnknown> object = ChannelObject(name);
            ComPtr<IChannelObject> channel;
            if (object && SUCCEEDED(object->QueryInterface(IID_IChannelObject, reinterpret_cast<void**>(channel.GetAddressOf()))) &&
                channel)
                channel->Notify(ScopedVariant(code), data);
        }
        return S_OK;
    });
}

HRESULT ChannelPart::NotifyChannels(VARIANT code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        const HRESULT hr = VariantToULong(code, &number);
        if (FAILED(hr))
            return hr;
        return NotifyChannels(number, data);
    });
}

HRESULT ChannelPart::NotifyChannelsOnline()
{
    return ComBoundary([&]() -> HRESULT {
        ComPtr<IFdtChannelCollection> collection;
        HRESULT hr = GetChannels(collection.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (collection == nullptr)
            return E_UNEXPECTED;
        ComPtr<IUnknown> enumerator;
        hr = collection->get__NewEnum(enumerator.GetAddressOf());
        if (FAILED(hr))
            return hr;
        ComPtr<IEnumVARIANT> items;
        if (enumerator == nullptr ||
            FAILED(enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.GetAddressOf()))) ||
            items == nullptr)
            return E_FAIL;
        hr = items->Reset();
        if (FAILED(hr))
            return hr;
        // A DTM without channels has nobody to tell and goes online; with channels, at least one
        // of them must take the notification.
        bool any = false;
        bool taken = false;
        for (;;) {
            ScopedVariant item;
            ULONG fetched = 0;
            hr = items->Next(1, item.Receive(), &fetched);
            if (FAILED(hr)) {
                if (!any)
                    return E_FAIL;
                break;
            }
            if (fetched == 0 || item.type() != VT_DISPATCH || item.Get().pdispVal == nullptr)
                break;
            any = true;
            ComPtr<IChannelObject> channel;
            if (FAILED(item.Get().pdispVal->QueryInterface(IID_IChannelObject, reinterpret_cast<void**>(channel.GetAddressOf()))) ||
                channel == nullptr)
                break;
            if (SUCCEEDED(channel->CheckReady())) {
                channel->Execute(ScopedVariant(kChannelExecuteOnline), ScopedVariant());
                taken = true;
            }
        }
        return !any || taken ? S_OK : E_FAIL;
    });
}

HRESULT ChannelPart::ReleaseChannels(VARIANT_BOOL* released)
{
    return ComBoundary([&]() -> HRESULT {
        if (released == nullptr)
            return E_POINTER;
        *released = VARIANT_FALSE;
        const HRESULT hr = CheckChannelRelease(released);
        if (FAILED(hr))
            return hr;
        if (*released == VARIANT_TRUE) {
            channels_.Clear();
            store_ = nullptr;
        }
        return S_OK;
    }, released);
}

void ChannelPart::PutPreviousChannelsBack()
{
    if (!previous_.held)
        return;
    channels_ = std::move(previous_.channels);
    store_ = std::move(previous_.store);
    DropPreviousChannels();
}

void ChannelPart::DropPreviousChannels()
{
    previous_.held = false;
    previous_.channels.Clear();
    previous_.store = nullptr;
}

}  // namespace k7140
