// The configured process channels of the device (the catalogue's table): IDtm::Config adds
// those that are not listed, as one bulk update.
#include <vector>

#include "dataset/data_set_update.h"
#include "dtm/process_channels.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

// The channels a refresh adds, taken out again unless the refresh ends whole: memory that
// ran out part way (answered, or thrown by a channel) would leave a channel without its
// document or module, which counts as listed, and no later refresh would give it them.
class AddedChannels {
public:
    AddedChannels(IChannelLookup* lookup, const std::vector<std::u16string>& names) : lookup_(lookup), names_(names)
    {
        // Room for every name before the first is added: the take-back does not allocate.
        added_.reserve(names.size());
    }
    ~AddedChannels()
    {
        if (kept_)
            return;
        CallbackBoundary([&] {
            for (const std::size_t i : added_) {
                const ScopedBstr name(names_[i]);
                VARIANT_BOOL removed = VARIANT_FALSE;
                lookup_->RemoveChannel(name.Get(), &removed);
            }
        });
    }
    AddedChannels(const AddedChannels&) = delete;
    AddedChannels& operator=(const AddedChannels&) = delete;

    void Add(std::size_t index) { added_.push_back(index); }
    void Keep() { kept_ = true; }

private:
    IChannelLookup* lookup_;
    const std::vector<std::u16string>& names_;
    std::vector<std::size_t> added_;
    bool kept_ = false;
};

}  // namespace

HRESULT Quortex_6620_Revision_2::RefreshConfiguredChannels()
{
    IChannelLookup* lookup = this;
    IDtmChannel* channels = this;
    const CatalogueLists& lists = device_.lists;
    const ScopedBulkUpdate bulk(static_cast<IChannelLookup*>(this));
    AddedChannels added(lookup, lists.channelNames);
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
        // Taken out again unless the refresh ends whole (a channel not listed is not removed).
        added.Add(i);
        const ScopedBstr document(i < lists.channelDocuments.size() ? lists.channelDocuments[i] : std::u16string());
        const LONG moduleIndex = i < lists.channelModuleIndexes.size() ? static_cast<LONG>(lists.channelModuleIndexes[i]) : 0;
        if (IsMemoryFailure(hr = AddConfiguredChannel(lookup, moduleIndex, name.Get(), CLSID_ProcessChannel, document.Get(), 0)))
            return hr;
    }
    added.Keep();
    return S_OK;
}

}  // namespace k7140
