// The configured process channels of the device (the catalogue's table): IDtm::Config adds
// those that are not listed, as one bulk update, and takes them out again when it is taken back.
#include <vector>

#include "dataset/data_set_update.h"
#include "dtm/process_channels.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/memory_failure.h"

namespace k7140 {
HRESULT Quortex_6620_Revision_2::RefreshConfiguredChannels(std::vector<std::u16string>* added)
{
    IChannelLookup* lookup = this;
    IDtmChannel* channels = this;
    const CatalogueLists& lists = device_.lists;
    const ScopedBulkUpdate bulk(static_cast<IChannelLookup*>(this));
    // Room for every name before the first channel is added: a channel is named before it is
    // added, and the take-back does not allocate.
    added->reserve(added->size() + lists.channelNames.size());
    for (std::size_t i = 0; i < lists.channelNames.size(); ++i) {
        const ScopedBstr name(lists.channelNames[i]);
        // A listed channel is present even when the frame cannot tell its child DTMs; it keeps
        // the document a module configuration gave it.
        // A channel that could not be added for want of memory fails the refresh; other failures
        // leave the channel out as ever.
        LONG flags = 0;
        HRESULT hr = channels->GetChannelState(name.Get(), &flags);
        if (IsMemoryFailure(hr))
            return hr;
        if ((flags & kChannelListed) != 0)
            continue;
        added->push_back(lists.channelNames[i]);
        const ScopedBstr document(i < lists.channelDocuments.size() ? lists.channelDocuments[i] : std::u16string());
        const LONG moduleIndex = i < lists.channelModuleIndexes.size() ? static_cast<LONG>(lists.channelModuleIndexes[i]) : 0;
        if (IsMemoryFailure(hr = AddConfiguredChannel(lookup, moduleIndex, name.Get(), CLSID_ProcessChannel, document.Get(), 0)))
            return hr;
    }
    return S_OK;
}

}  // namespace k7140
