// The DTM section of the persisted data set, shared by the stream and the property bag:
//
//   4 bytes   L: byte length of the header text with its NUL (0: no header text)
//   L bytes   the header text, UTF-16 with its NUL
//   VT_BSTR "1.0", VT_BSTR "1"   the two version values in the VARIANT stream form
//   the data-set section, then the channel section
//
// The older layout has no version values: the data-set section, which begins with a VT_I4
// value, follows the header text directly.
#pragma once

#include <memory>
#include <string>

#include "platform/automation/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/stream.h"

namespace k7140 {

// The stream of IPersistStreamInit ends with this version word; a higher one is refused.
inline constexpr ULONG kPersistVersionWord = 0x00000300;

// What a load can change of the data set (values and state flags), copied as it is before
// the load; PutBack writes it all back, whatever the values are.
class DataSetCopy {
public:
    virtual ~DataSetCopy() = default;
    virtual HRESULT PutBack() = 0;
};

// The data set's and the channels' parts of the DTM section. A part the DTM does not
// have answers E_NOINTERFACE; for the channels the section then holds an empty list.
class DtmSectionPort {
public:
    virtual ~DtmSectionPort() = default;
    virtual HRESULT InitNewParameterData(VARIANT_BOOL* done) = 0;
    virtual HRESULT LoadParameterData(IStream* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT SaveParameterData(IStream* stream, VARIANT_BOOL* done) = 0;
    // A copy of the data set as it is now, to undo a load with.
    virtual HRESULT CopyDataSet(std::unique_ptr<DataSetCopy>* copy) = 0;
    virtual HRESULT InitNewChannels(VARIANT_BOOL* done) = 0;
    virtual HRESULT LoadChannels(IStream* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT SaveChannels(IStream* stream, VARIANT_BOOL* done) = 0;
    // A channel load keeps what it replaced until the whole load is accepted (Keep) or refused
    // by what follows the section (Undo: the channels from before the load come back).
    virtual void UndoChannelLoad() {}
    virtual void KeepChannelLoad() {}
};

// A new data set: the data set's and the channels' InitNew.
HRESULT InitNewDtmSection(DtmSectionPort& port);
// Writes the whole section; answers the first failure (short writes included).
HRESULT SaveDtmSection(DtmSectionPort& port, const std::u16string& header, IStream* stream);
class DataSetSnapshot;

// Reads a section into the DTM. On any failure the header and the data set are as they
// were before (the data set's values are put back from `snapshot`, taken just before the
// data-set section is read) and the stream position is unspecified. On success the
// snapshot stays with the caller, to undo the load when what follows the section fails.
HRESULT LoadDtmSection(DtmSectionPort& port, IStream* stream, std::u16string* header, DataSetSnapshot* snapshot);

// The data set from before a load, to put back when the load has to be undone. It is a copy
// of the values themselves: values the section reader would not take back (an empty byte
// array, a text in a number's record) come back as they were.
class DataSetSnapshot {
public:
    HRESULT Take(DtmSectionPort& port);
    HRESULT Restore(DtmSectionPort& port);

private:
    std::unique_ptr<DataSetCopy> copy_;
};

// The channel section of a DTM without channels: VT_I4 0. Reading accepts a list of no
// channels only; a section with channels is refused, since nothing here could keep them.
HRESULT WriteEmptyChannelSection(IStream* stream);
HRESULT ReadEmptyChannelSection(IStream* stream);
// The count that begins the channel section: a value of any type that converts to VT_I4.
HRESULT ReadChannelCount(IStream* stream, LONG* count);

}  // namespace k7140
