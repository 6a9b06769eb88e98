/*
 * Provides an in-memory property bag and an error log that records entries. MemoryPropertyBag
 * keeps name and VARIANT pairs in a vector in order of first write, found by a linear search that
 * ignores case for A to Z only. Write stores a copy, replacing or appending. Read hands back a
 * copy, or a conversion to the type the caller asks for, and reports each failure to the optional
 * IErrorLog. MemoryErrorLog keeps each AddError's name and scode in order and returns them through
 * IErrorLogEntries. Both are created by interface id through the two factory functions.
 */
#include "platform/persist/property_bag.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"

namespace {

// Only A to Z are folded. For example, 'Q' becomes 'q'; every other character, including non-ASCII
// letters, must match exactly.
char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Walks a and stops at b's NUL, so b must be NUL-terminated. For example, "Width" matches "width"
// but not "widths", which fails because b[5] is not 0.
bool SameName(const std::u16string& a, LPCOLESTR b)
{
    std::size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == 0 || Folded(a[i]) != Folded(b[i]))
            return false;
    return b[i] == 0;
}

// Records only the scode; with a NULL log it does nothing.
void LogError(IErrorLog* log, LPCOLESTR name, HRESULT hr)
{
    if (log == nullptr)
        return;
    EXCEPINFO info{};
    info.scode = hr;
    log->AddError(name, &info);
}

class MemoryPropertyBag : public ComObjectRoot, public IPropertyBag {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<MemoryPropertyBag, IPropertyBag>()};
        return map;
    }

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (name == nullptr || value == nullptr)
                    return E_POINTER;
                // A missing name leaves *value untouched and is both logged and returned as
                // E_INVALIDARG.
                const ScopedVariant* stored = Find(name);
                if (stored == nullptr) {
                    LogError(log, name, E_INVALIDARG);
                    return E_INVALIDARG;
                }
                // The caller sets only the type it asks for: the value field holds nothing to free.
                const VARTYPE wanted = value->vt;
                VariantInit(value);
                // For example, a stored VT_I4 42 read with VT_BSTR gives a converted string; read
                // with VT_EMPTY it gives an exact copy.
                const HRESULT hr =
                    wanted == VT_EMPTY ? VariantCopy(value, stored->ptr()) : VariantChangeType(value, stored->ptr(), 0, wanted);
                if (FAILED(hr))
                    LogError(log, name, hr);
                return hr;
            },
            value);
    }

    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (name == nullptr || value == nullptr)
                    return E_POINTER;
                // The copy is made first, so a failed copy leaves any stored value as it was.
                ScopedVariant copy;
                const HRESULT hr = VariantCopy(copy.Receive(), value);
                if (FAILED(hr))
                    return hr;
                // A name matching in another case replaces the value but keeps the first spelling
                // and position.
                if (ScopedVariant* stored = Find(name))
                    *stored = std::move(copy);
                else
                    values_.emplace_back(std::u16string(name), std::move(copy));
                return S_OK;
            });
    }

private:
    ScopedVariant* Find(LPCOLESTR name)
    {
        for (auto& [key, value] : values_)
            if (SameName(key, name))
                return &value;
        return nullptr;
    }

    std::vector<std::pair<std::u16string, ScopedVariant>> values_;
};

class MemoryErrorLog : public ComObjectRoot, public IErrorLog, public IErrorLogEntries {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<MemoryErrorLog, IErrorLog>(),
                                                    InterfaceEntry<MemoryErrorLog, IErrorLogEntries>()};
        return map;
    }

    // A NULL name is recorded as an empty string; only the scode of the EXCEPINFO is kept.
    HRESULT AddError(LPCOLESTR name, EXCEPINFO* error) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (error == nullptr)
                    return E_POINTER;
                entries_.push_back({name != nullptr ? std::u16string(name) : std::u16string(), error->scode});
                return S_OK;
            });
    }

    ULONG Count() override { return static_cast<ULONG>(entries_.size()); }

    HRESULT Entry(ULONG index, ErrorLogEntry* entry) override
    {
        if (entry == nullptr)
            return E_POINTER;
        if (index >= entries_.size())
            return E_INVALIDARG;
        // Points into the log's stored string, not into a copy.
        entry->propertyName = entries_[index].first.c_str();
        entry->scode = entries_[index].second;
        return S_OK;
    }

private:
    std::vector<std::pair<std::u16string, SCODE>> entries_;
};

}  // namespace

// The mode is ignored; riid picks the interface returned.
HRESULT SHCreatePropertyBagOnMemory(DWORD, REFIID riid, void** bag)
{
    return ComObject<MemoryPropertyBag>::CreateInstance(riid, bag);
}

HRESULT CreateErrorLog(REFIID riid, void** log)
{
    return ComObject<MemoryErrorLog>::CreateInstance(riid, log);
}
