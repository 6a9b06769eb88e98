// A small data set for the persistence and document tests: records with id, type, name,
// saved-with-data-set field, flags and value, and a log of what was stored.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "dataset/data_set_view.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140::testing {

struct TestRecord {
    ULONG id = 0;
    VARTYPE type = VT_EMPTY;
    std::u16string name;
    bool persisted = true;
    ULONG flags = 0;
    VARIANT value{};
};

class TestDataSet : public DataSetView {
public:
    TestDataSet() = default;
    TestDataSet(const TestDataSet& other) { *this = other; }
    TestDataSet& operator=(const TestDataSet& other)
    {
        if (this == &other)
            return *this;
        Clear();
        for (const Entry& entry : other.records_)
            Add(entry.record.id, entry.record.type, entry.record.name, entry.record.value, entry.record.persisted,
                entry.record.flags);
        return *this;
    }
    ~TestDataSet() override { Clear(); }

    // Adds a record holding a copy of value.
    void Add(ULONG id, VARTYPE type, std::u16string name, const VARIANT& value, bool persisted = true, ULONG flags = 0)
    {
        Entry entry;
        entry.record.id = id;
        entry.record.type = type;
        entry.record.name = std::move(name);
        entry.record.persisted = persisted;
        entry.record.flags = flags;
        VariantInit(&entry.record.value);
        VariantCopy(&entry.record.value, &value);
        entry.nameBstr = SysAllocStringLen(entry.record.name.data(), static_cast<UINT>(entry.record.name.size()));
        records_.push_back(entry);
    }

    VARIANT& Value(std::size_t index) { return records_[index].record.value; }
    TestRecord& Record(std::size_t index) { return records_[index].record; }
    int stores = 0;  // StoreUnmarked calls
    std::string sequence;  // "H" for each hold taken, "S" for each store, "R" for each hold given back
    mutable std::vector<std::pair<std::u16string, std::size_t>> progress;  // (text, index) of each report

    std::size_t RecordCount() const override { return records_.size(); }
    std::ptrdiff_t FindIndex(ULONG id) const override
    {
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (records_[i].record.id == id)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    ULONG IdAt(std::size_t i) const override { return records_[i].record.id; }
    VARTYPE TypeAt(std::size_t i) const override { return records_[i].record.type; }
    BSTR NameAt(std::size_t i) const override { return records_[i].nameBstr; }
    bool IsPersistedAt(std::size_t i) const override { return records_[i].record.persisted; }
    ULONG StateFlagsAt(std::size_t i) const override { return records_[i].record.flags; }
    const VARIANT& ValueAt(std::size_t i) const override { return records_[i].record.value; }
    HRESULT PutLoadedValue(std::size_t i, const VARIANT& value) override
    {
        return VariantCopy(&records_[i].record.value, &value);
    }
    HRESULT StoreUnmarked(std::size_t i, const VARIANT& value) override
    {
        ++stores;
        sequence += 'S';
        return VariantCopy(&records_[i].record.value, &value);
    }
    void HoldDependentUpdates(bool hold) override { sequence += hold ? 'H' : 'R'; }
    void ReportProgress(std::size_t index, std::size_t, const OLECHAR* text) const override
    {
        progress.emplace_back(text, index);
    }

private:
    struct Entry {
        TestRecord record;
        BSTR nameBstr = nullptr;
    };
    void Clear()
    {
        for (Entry& entry : records_) {
            VariantClear(&entry.record.value);
            SysFreeString(entry.nameBstr);
        }
        records_.clear();
    }
    std::vector<Entry> records_;
};

// Small VARIANT makers for the tables of the tests.
inline VARIANT MakeI4(LONG v) { VARIANT x{}; x.vt = VT_I4; x.lVal = v; return x; }
inline VARIANT MakeUI1(BYTE v) { VARIANT x{}; x.vt = VT_UI1; x.bVal = v; return x; }
inline VARIANT MakeUI4(ULONG v) { VARIANT x{}; x.vt = VT_UI4; x.ulVal = v; return x; }
inline VARIANT MakeR4(FLOAT v) { VARIANT x{}; x.vt = VT_R4; x.fltVal = v; return x; }
inline VARIANT MakeR8(DOUBLE v) { VARIANT x{}; x.vt = VT_R8; x.dblVal = v; return x; }
inline VARIANT MakeBool(bool v) { VARIANT x{}; x.vt = VT_BOOL; x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; return x; }

// Takes over a value built with a BSTR or an array, to free it at the end of the test.
inline ScopedVariant Owned(const VARIANT& value)
{
    ScopedVariant owned;
    owned.Reset(value);
    return owned;
}

inline VARIANT MakeBstr(const char16_t* text)
{
    VARIANT x{};
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(text);
    return x;
}

inline VARIANT MakeBytes(std::initializer_list<BYTE> bytes)
{
    VARIANT x{};
    x.vt = VT_ARRAY | VT_UI1;
    x.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(x.parray->pvData));
    return x;
}

}  // namespace k7140::testing
