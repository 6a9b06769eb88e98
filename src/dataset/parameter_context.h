// What the data set's operations reach of the DTM object that owns the data set.
//
// The value store, the checks and the state-flag writes work on the records directly and
// reach everything else (user interfaces, audit trail, hooks, relations, the modified
// mark, the reporter) through the interfaces the DTM object answers by QueryInterface.
#pragma once

#include <string_view>
#include <vector>

#include "dataset/data_set.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

namespace k7140 {

// The id that is never a parameter.
inline constexpr ULONG kNoParameterId = 0xFFFFFFFF;

// The unit memory of the device class: the unit parameters and, at the same positions,
// the unit each of them held before its last change. Either may be missing.
struct UnitMemory {
    const std::vector<ULONG>* unitParameters = nullptr;
    std::vector<ULONG>* previousUnits = nullptr;
};

struct ParameterContext {
    DataSet& data;
    IUnknown* dtm;  // the owning object's identity; not held
    UnitMemory units;
};

// The record of a parameter id, or null (also for kNoParameterId and ids beyond LONG).
inline DataSetRecord* LookupRecord(DataSet& data, ULONG id)
{
    return id == kNoParameterId ? nullptr : data.Lookup(static_cast<LONG>(id));
}
inline const DataSetRecord* LookupRecord(const DataSet& data, ULONG id)
{
    return id == kNoParameterId ? nullptr : data.Lookup(static_cast<LONG>(id));
}
// The same record as a whole ParameterRecord (which gives the record its own copy of every
// field: see DataSet::Find).
inline ParameterRecord* FindRecord(DataSet& data, ULONG id)
{
    return id == kNoParameterId ? nullptr : data.Find(static_cast<LONG>(id));
}
inline const ParameterRecord* FindRecord(const DataSet& data, ULONG id)
{
    return id == kNoParameterId ? nullptr : data.Find(static_cast<LONG>(id));
}

// The interface the DTM object answers for Interface, or null (also for a null dtm).
template <class Interface>
ComPtr<Interface> QueryDtm(IUnknown* dtm)
{
    ComPtr<Interface> result;
    if (dtm != nullptr)
        dtm->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

// Hands a text to the DTM's diagnostic reporter as it is, never as a format; nothing
// when the DTM has no reporter. The reporter's result is not looked at.
void ReportTextToDtm(IUnknown* dtm, std::u16string_view text);

}  // namespace k7140
