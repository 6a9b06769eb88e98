#include "dtm/persistence_part.h"

#include "dtm/data_set_attributes_copy.h"
#include "dtm/worker_events.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

// The DTM as the persistence and the change report see it.
class PersistencePart::Ports : public PersistenceHost, public ChangeReportPort {
public:
    explicit Ports(PersistencePart& part) : part_(part) {}

    // ------------------------------------------------------------ state
    HRESULT GetState(LONG* state) override
    {
        if (auto control = part_.Query<IStateControl>())
            return control->GetState(state);
        *state = part_.Members().state;
        return S_OK;
    }
    HRESULT SetState(LONG state) override
    {
        if (auto control = part_.Query<IStateControl>())
            return control->SetState(static_cast<ULONG>(state));
        part_.Members().state = state;
        return S_OK;
    }
    HRESULT GetSystemTag(BSTR* tag) override
    {
        *tag = nullptr;
        if (auto control = part_.Query<IStateControl>()) {
            const HRESULT hr = control->GetSystemTag(tag);
            return FAILED(hr) ? hr : (*tag != nullptr ? S_OK : S_FALSE);
        }
        const auto& systemTag = part_.Members().systemTag;
        if (!systemTag)
            return S_FALSE;
        *tag = SysAllocStringLen(systemTag->data(), static_cast<UINT>(systemTag->size()));
        return *tag != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // ------------------------------------------------------------ persistence
    HRESULT SendParameterChanged(LONG flag) override { return part_.ReportParameterChange(flag); }
    std::u16string GetHeaderText() override { return part_.Members().headerText.value_or(std::u16string()); }
    void SetHeaderText(std::u16string text) override
    {
        auto& header = part_.Members().headerText;
        if (text.empty())
            header.reset();
        else
            header = std::move(text);
    }
    HRESULT InitNewParameterData(VARIANT_BOOL* done) override
    {
        auto access = part_.Query<IParameterAccess2>();
        return access ? access->InitNewParameterData(done) : E_NOINTERFACE;
    }
    HRESULT LoadParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        auto access = part_.Query<IParameterAccess2>();
        return access ? access->LoadParameterData(stream, done) : E_NOINTERFACE;
    }
    HRESULT SaveParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        auto access = part_.Query<IParameterAccess2>();
        return access ? access->SaveParameterData(stream, done) : E_NOINTERFACE;
    }
    HRESULT CopyDataSet(std::unique_ptr<DataSetCopy>* copy) override
    {
        auto attributes = part_.Query<IParameterAttributes>();
        return attributes ? CopyDataSetByAttributes(attributes.Get(), copy) : E_NOINTERFACE;
    }
    // A DTM without a channel part has no channels: the section then holds the empty list.
    HRESULT InitNewChannels(VARIANT_BOOL* done) override
    {
        auto channels = Channels();
        return channels ? channels->InitNewChannels(done) : E_NOINTERFACE;
    }
    HRESULT LoadChannels(IStream* stream, VARIANT_BOOL* done) override
    {
        auto channels = Channels();
        return channels ? channels->LoadChannels(stream, done) : E_NOINTERFACE;
    }
    HRESULT SaveChannels(IStream* stream, VARIANT_BOOL* done) override
    {
        auto channels = Channels();
        return channels ? channels->SaveChannels(stream, done) : E_NOINTERFACE;
    }
    void UndoChannelLoad() override { part_.UndoChannelLoad(); }
    void KeepChannelLoad() override { part_.KeepChannelLoad(); }

    // ------------------------------------------------------------ change report
    bool HasContainer() override { return static_cast<bool>(part_.Members().container); }
    void SaveRequest(BSTR systemTag) override
    {
        VARIANT_BOOL answer = VARIANT_FALSE;
        if (auto& container = part_.Members().container)
            container->SaveRequest(systemTag, &answer);
    }
    HRESULT GetChangedParametersDocument(BSTR* document) override
    {
        auto parameters = part_.Query<IParameterDocument>();
        return parameters ? parameters->GetParameterDocument(document) : E_NOINTERFACE;
    }
    HRESULT GetChannelCollection(BSTR* document) override
    {
        *document = nullptr;
        auto collection = part_.Query<IChannelCollection>();
        if (!collection)
            return S_OK;
        return collection->GetChannelCollection(document);
    }
    HRESULT SendChangeDocument(BSTR document) override { return part_.SendChangeDocumentToWorker(document); }
    HRESULT ClearChangeMarks(std::vector<ULONG>* cleared) override
    {
        auto attributes = part_.Query<IParameterAttributes>();
        if (!attributes)
            return E_NOINTERFACE;
        ScopedVariant count;
        HRESULT hr = attributes->GetParameterCount(count.Receive());
        if (FAILED(hr))
            return S_FALSE;
        ScopedVariant number;
        if (FAILED(VariantChangeType(number.Receive(), count.ptr(), 0, VT_I4)))
            return S_FALSE;
        for (LONG i = 0; i < number.Get().lVal; ++i) {
            ScopedVariant id;
            ULONG word = 0;
            if (FAILED(attributes->GetParameterIdAt(ScopedVariant(i).Get(), id.Receive())) ||
                FAILED(ReadStateFlags(attributes.Get(), id, &word)))
                continue;  // a record that cannot be read keeps its mark
            if ((word & kChangeMark) == 0)
                continue;
            attributes->SetParameterAttribute(id.Get(), StateFlagsMask().Get(), ScopedVariant(word & ~kChangeMark).Get());
            ScopedVariant number32;
            if (SUCCEEDED(VariantChangeType(number32.Receive(), id.ptr(), 0, VT_UI4)))
                cleared->push_back(number32.Get().ulVal);
        }
        return S_OK;
    }
    void RestoreChangeMarks(const std::vector<ULONG>& ids) override
    {
        auto attributes = part_.Query<IParameterAttributes>();
        if (!attributes)
            return;
        for (const ULONG number : ids) {
            const ScopedVariant id(number);
            ULONG word = 0;
            if (SUCCEEDED(ReadStateFlags(attributes.Get(), id, &word)))
                attributes->SetParameterAttribute(id.Get(), StateFlagsMask().Get(), ScopedVariant(word | kChangeMark).Get());
        }
    }
    void ClearChannelsModified() override { SetChannelsModified(VARIANT_FALSE); }
    void MarkChannelsModified() override { SetChannelsModified(VARIANT_TRUE); }

private:
    static constexpr ULONG kChangeMark = 0x100;
    void SetChannelsModified(VARIANT_BOOL modified)
    {
        if (auto collection = part_.Query<IChannelCollection>())
            collection->SetChannelFlag(modified);
    }
    static ScopedVariant StateFlagsMask() { return ScopedVariant(LONG{0x4000}); }
    static HRESULT ReadStateFlags(IParameterAttributes* attributes, const ScopedVariant& id, ULONG* word)
    {
        ScopedVariant flags;
        ScopedVariant converted;
        HRESULT hr = attributes->GetParameterAttribute(id.Get(), StateFlagsMask().Get(), flags.Receive());
        if (SUCCEEDED(hr))
            hr = VariantChangeType(converted.Receive(), flags.ptr(), 0, VT_UI4);
        if (SUCCEEDED(hr))
            *word = converted.Get().ulVal;
        return hr;
    }

    ComPtr<IChannelControl> Channels()
    {
        ComPtr<IChannelControl> channels;
        part_.Identity()->QueryInterface(IID_IChannelControlAlias, reinterpret_cast<void**>(channels.GetAddressOf()));
        return channels;
    }

    PersistencePart& part_;
};

PersistencePart::PersistencePart()
    : ports_(std::make_unique<Ports>(*this)), report_(std::make_unique<ChangeReport>(*ports_))
{
}

PersistencePart::~PersistencePart() = default;

PersistenceHost& PersistencePart::Host() { return *ports_; }

HRESULT PersistencePart::SendChangeDocumentToWorker(BSTR document)
{
    // The worker hands it to the frame as IDtmEvents::OnParameterChanged on its own thread.
    const ScopedVariant text(static_cast<const OLECHAR*>(document));
    return Members().worker.SendWorkerEvent(kEventParameterChanged, text.Get());
}

HRESULT PersistencePart::ReportParameterChange(LONG flag) { return report_->NotifyParameterChanged(flag); }

HRESULT PersistencePart::SetBulkUpdate(bool bulk) { return report_->SetBulkUpdate(bulk); }

bool PersistencePart::DataSetModified() const { return report_->Modified(); }

HRESULT PersistencePart::LoadFromStream(IStream* stream)
{
    return ComBoundary([&]() -> HRESULT {
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = OlePersistence::LoadFromStream(stream, &ok);
        return ReportChangeWhenDone(hr, ok);
    });
}

HRESULT PersistencePart::SaveToStream(IStream* stream)
{
    return ComBoundary([&]() -> HRESULT {
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = OlePersistence::SaveToStream(stream, &ok);
        return ReportChangeWhenDone(hr, ok);
    });
}

HRESULT PersistencePart::ReportChangeWhenDone(HRESULT hr, VARIANT_BOOL ok)
{
    hr = Outcome(hr, ok);
    if (hr == S_OK)
        ports_->SendParameterChanged(0);
    return hr;
}

HRESULT PersistencePart::LoadFromPropertyBag(IPropertyBag* bag, IErrorLog* log)
{
    return ComBoundary([&]() -> HRESULT {
        return LoadFromBag(bag, log);
    });
}

HRESULT PersistencePart::SaveToPropertyBag(IPropertyBag* bag, BOOL, BOOL)
{
    return ComBoundary([&]() -> HRESULT {
        return SaveToBag(bag);
    });
}

}  // namespace k7140
