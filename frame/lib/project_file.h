// The frame's project file of one DTM: the DTM saves its data set into a stream through
// IPersistStreamInit, the frame keeps the stream's bytes in a file and hands them back to
// a new DTM through IPersistStreamInit::Load.
#pragma once

#include <string>
#include <vector>

#include "platform/com/unknown.h"

struct IStream;

namespace frame {

// The whole content of a stream, read from its start.
HRESULT StreamBytes(IStream* stream, std::vector<char>* bytes);

// Saves the DTM's data set into the file (IPersistStreamInit::Save). S_FALSE when the DTM
// declines, a failure when the file cannot be written; the file then is not replaced.
HRESULT SaveDtmProject(IUnknown* dtm, const std::string& path, ULONG* bytes = nullptr);
// Loads the file into a DTM that has not been initialized yet (IPersistStreamInit::Load).
HRESULT LoadDtmProject(IUnknown* dtm, const std::string& path);

// The values of the persisted parameters of two DTMs side by side, read through their
// parameter interfaces.
struct ValueComparison {
    ULONG compared = 0;
    std::vector<ULONG> differing;  // ids whose type or value differ
};
HRESULT ComparePersistedValues(IUnknown* first, IUnknown* second, ValueComparison* comparison);

// Changes the value of every persisted parameter whose value the DTM stores (a text gets a
// new text, a number its neighbour), as a user would before saving; answers how many.
HRESULT ChangePersistedValues(IUnknown* dtm, ULONG* changed);

}  // namespace frame
