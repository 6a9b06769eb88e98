// What the fuzz targets share: the process's set-up, the check that turns a broken property
// into a finding, the text of an input, and the DTM objects they drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/persist_stream_bytes.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/persist.h"

namespace k7140::fuzz {

// Once per process: the thread joins COM, and the registry lives in a file of the process's
// own unless K7140_REGISTRY names one, with the frame's channel components registered in it.
void PrepareProcess();

// A property every input must keep; a broken one is a finding (the process aborts).
void Require(bool holds, const char* property);

// The input read as UTF-8 text (malformed sequences become replacement characters).
std::u16string Utf8Text(const std::uint8_t* data, std::size_t size);

// A new DTM object, not yet initialized; with initNew, after IPersistStreamInit::InitNew.
ComPtr<IUnknown> NewDtm(bool initNew);
// Takes the DTM to state 8, where it saves, and saves it as a stream; empty when it declines.
std::vector<BYTE> SaveStream(IUnknown* dtm);
// The DTM's property bag value "DTM_DATA" after IPersistPropertyBag::Save, as bytes.
std::vector<BYTE> SaveBag(IUnknown* dtm);
// The state of a DTM (IStateControl).
LONG StateOf(IUnknown* dtm);
// A saved stream loads into a new DTM, which saves the very same bytes.
void RequireLoadsAndSavesTheSame(const std::vector<BYTE>& saved);
// Streams of bytes and their bytes, as the persistence tests make them.
using k7140::testing::BytesOf;
using k7140::testing::StreamOf;
// A property bag holding bytes as "DTM_DATA" (VT_ARRAY|VT_UI1).
ComPtr<IPropertyBag> BagOf(const std::vector<BYTE>& bytes);

}  // namespace k7140::fuzz
