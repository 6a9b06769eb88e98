#include "dtm/data_set_attributes_copy.h"

#include <vector>

#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"

namespace k7140 {
namespace {

constexpr LONG kValueField = 0x80;
constexpr LONG kStateFlagsField = 0x4000;

class AttributesCopy : public DataSetCopy {
public:
    struct Entry {
        ScopedVariant id;
        ScopedVariant value;
        ScopedVariant flags;
    };

    AttributesCopy(IParameterAttributes* attributes, std::vector<Entry> entries)
        : attributes_(attributes), entries_(std::move(entries))
    {
    }

    HRESULT PutBack() override
    {
        const ScopedVariant valueMask(kValueField);
        const ScopedVariant flagsMask(kStateFlagsField);
        HRESULT result = S_OK;
        for (const Entry& entry : entries_) {
            HRESULT hr = attributes_->SetParameterAttribute(entry.id.Get(), valueMask.Get(), entry.value.Get());
            if (SUCCEEDED(hr))
                hr = attributes_->SetParameterAttribute(entry.id.Get(), flagsMask.Get(), entry.flags.Get());
            if (FAILED(hr) && SUCCEEDED(result))
                result = hr;  // the other records still come back
        }
        return result;
    }

private:
    ComPtr<IParameterAttributes> attributes_;
    std::vector<Entry> entries_;
};

}  // namespace

HRESULT CopyDataSetByAttributes(IParameterAttributes* attributes, std::unique_ptr<DataSetCopy>* copy)
{
    if (attributes == nullptr || copy == nullptr)
        return E_POINTER;
    ScopedVariant count;
    HRESULT hr = attributes->GetParameterCount(count.Receive());
    if (FAILED(hr))
        return hr;
    if (count.type() != VT_UI4)
        return E_FAIL;
    const ScopedVariant valueMask(kValueField);
    const ScopedVariant flagsMask(kStateFlagsField);
    std::vector<AttributesCopy::Entry> entries(count.Get().ulVal);
    for (ULONG i = 0; i < count.Get().ulVal; ++i) {
        AttributesCopy::Entry& entry = entries[i];
        hr = attributes->GetParameterIdAt(ScopedVariant(i).Get(), entry.id.Receive());
        if (SUCCEEDED(hr))
            hr = attributes->GetParameterAttribute(entry.id.Get(), valueMask.Get(), entry.value.Receive());
        if (SUCCEEDED(hr))
            hr = attributes->GetParameterAttribute(entry.id.Get(), flagsMask.Get(), entry.flags.Receive());
        if (FAILED(hr))
            return hr;  // a copy that lacks a record could not undo a load whole
    }
    *copy = std::make_unique<AttributesCopy>(attributes, std::move(entries));
    return S_OK;
}

HRESULT CopyDataSetRecords(const DataSet& records, IParameterAttributes* attributes, std::unique_ptr<DataSetCopy>* copy)
{
    if (attributes == nullptr || copy == nullptr)
        return E_POINTER;
    std::vector<AttributesCopy::Entry> entries(static_cast<std::size_t>(records.Count()));
    for (LONG i = 0; i < records.Count(); ++i) {
        const DataSetRecord& record = records.RecordAt(i);
        AttributesCopy::Entry& entry = entries[static_cast<std::size_t>(i)];
        VARIANT id;
        VariantInit(&id);
        id.vt = VT_UI4;  // as the attributes answer an id
        id.ulVal = static_cast<ULONG>(record.Id());
        entry.id.Reset(id);
        entry.value.Set(record.Value());
        entry.flags.Set(static_cast<UINT>(record.StateFlags()));
    }
    *copy = std::make_unique<AttributesCopy>(attributes, std::move(entries));
    return S_OK;
}

}  // namespace k7140
