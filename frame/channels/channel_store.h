// The channel store: the channel objects of one DTM under their names, in the order they
// were added. The DTM fills it through IChannelStore; the frame reads it as the DTM's FDT
// channel collection (item by name, count, and an enumerator of the channels as VT_DISPATCH).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "interfaces/IChannelStore.h"
#include "interfaces/IFdtChannelCollection.h"
#include "platform/com/com_object.h"

namespace frame {

class ChannelStore : public ComObjectRoot,
                     public DispatchImpl<IChannelStore>,
                     public DispatchImpl<IFdtChannelCollection> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();

    // IChannelStore
    HRESULT GetItem(VARIANT* key, IUnknown** item) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT Clear() override;
    HRESULT Add(IFdtChannel* channel, VARIANT* key) override;
    HRESULT Remove(VARIANT* key) override;
    // IFdtChannelCollection
    HRESULT Item(VARIANT key, IFdtChannel** channel) override;

private:
    // The channel stored under the key (a name as VT_BSTR, or a position from 1); null when none.
    IFdtChannel* Find(const VARIANT& key) const;

    std::vector<std::u16string> order_;
    std::unordered_map<std::u16string, ComPtr<IFdtChannel>> channels_;
};

}  // namespace frame
