// Every record of the built module filled at once with values of other types, by each writer of
// a record's value: each record holds its value in its own type, and every save and document of
// the DTM gives it back as that value, without a change to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/IDataSetModified.h"
#include "interfaces/IDataSetPersistence.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/persist/property_bag.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "xml/variant_convert.h"
#include "xml/variant_equal.h"

namespace {

constexpr ULONG kValueField = 0x80;
constexpr ULONG kVarTypeField = 0x10;
constexpr ULONG kSavedField = 0x200;
constexpr ULONG kStateFlagsField = 0x4000;
constexpr ULONG kRelationField = 0x80000;
constexpr ULONG kChanged = 0x100;

// One record as the private interfaces show it.
struct Record {
    ULONG id = 0;
    VARTYPE type = VT_EMPTY;
    bool saved = false;
    bool related = false;  // it has a relation expression
    ULONG flags = 0;
    ScopedVariant value;
};

ScopedVariant Attribute(IParameterAttributes* attributes, ULONG id, ULONG field)
{
    ScopedVariant value;
    EXPECT_EQ(S_OK, attributes->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(field).Get(), value.Receive()))
        << id;
    return value;
}

std::vector<Record> RecordsOf(IUnknown* dtm)
{
    ComPtr<IParameterAttributes> attributes;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
    ScopedVariant count;
    EXPECT_EQ(S_OK, attributes->GetParameterCount(count.Receive()));
    std::vector<Record> records(count.Get().ulVal);
    for (ULONG at = 0; at < records.size(); ++at) {
        Record& r = records[at];
        ScopedVariant id;
        EXPECT_EQ(S_OK, attributes->GetParameterIdAt(ScopedVariant(at).Get(), id.Receive()));
        r.id = id.Get().ulVal;
        r.type = Attribute(attributes.Get(), r.id, kVarTypeField).Get().uiVal;
        r.saved = Attribute(attributes.Get(), r.id, kSavedField).Get().boolVal == 1;
        r.related = Attribute(attributes.Get(), r.id, kRelationField).type() != VT_EMPTY;
        r.flags = Attribute(attributes.Get(), r.id, kStateFlagsField).Get().ulVal;
        r.value = Attribute(attributes.Get(), r.id, kValueField);
    }
    return records;
}

// The same value: the same type and the same bits, characters or bytes.
bool Same(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_R4: return std::memcmp(&a.fltVal, &b.fltVal, sizeof a.fltVal) == 0;
    case VT_R8: return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_BSTR:
        return SysStringByteLen(a.bstrVal) == SysStringByteLen(b.bstrVal) &&
               std::memcmp(a.bstrVal == nullptr ? u"" : a.bstrVal, b.bstrVal == nullptr ? u"" : b.bstrVal,
                           SysStringByteLen(a.bstrVal)) == 0;
    default: return k7140::IsVariantEqual(a, b);
    }
}

ScopedVariant Bytes(const std::vector<BYTE>& bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    return ScopedVariant(array);
}

// A value of another type than the record's own, that the record takes converted to a value
// other than the one it holds: numbers as other numbers or as text, a text as a byte array (its
// hexadecimal text) and bytes as their hexadecimal text.
std::optional<ScopedVariant> ValueOfAnotherType(const Record& r)
{
    ScopedVariant number;
    const bool seven = SUCCEEDED(VariantChangeType(number.Receive(), r.value.ptr(), 0, VT_R8)) && number.Get().dblVal == 7;
    const LONG n = seven ? 8 : 7;
    ScopedVariant value;
    switch (r.type) {
    case VT_UI1: return ScopedVariant(n);
    case VT_UI2: value.Set(seven ? u"8" : u"7"); return value;
    case VT_UI4: value.Set(static_cast<LONGLONG>(n)); return value;
    case VT_I2: value.Set(static_cast<double>(n)); return value;
    case VT_I4: value.Set(static_cast<BYTE>(n)); return value;
    case VT_R4: return ScopedVariant(n + 0.5);
    case VT_R8: value.Set(static_cast<float>(n + 0.5)); return value;
    case VT_BOOL: value.Set(static_cast<SHORT>(r.value.Get().boolVal != VARIANT_FALSE ? 0 : 1)); return value;
    case VT_BSTR: {
        const bool same = std::u16string_view(r.value.Get().bstrVal == nullptr ? u"" : r.value.Get().bstrVal) == u"4B37";
        return Bytes({0x4B, static_cast<BYTE>(same ? 0x38 : 0x37)});
    }
    case VT_ARRAY | VT_UI1: {
        const SAFEARRAY* held = r.value.Get().parray;
        // The held bytes, at least one, the last one changed. Sized at once: g++ 12 at -O2 takes a
        // push_back onto the copy of a range for freeing a pointer into the block, falsely.
        const ULONG count = held->rgsabound[0].cElements;
        std::vector<BYTE> bytes(std::max<ULONG>(count, 1), 0x4B);
        std::copy_n(static_cast<const BYTE*>(held->pvData), count, bytes.begin());
        bytes.back() ^= 1;
        ScopedVariant text;
        EXPECT_EQ(S_OK, k7140::ConvertVariantType(text.Receive(), Bytes(bytes).AsInput(), VT_BSTR));
        return text;
    }
    default: return std::nullopt;
    }
}

// The sensor limits, which the device rules compute from the sensor type whenever a document's
// values have been stored: a value of their own would not stay.
bool IsSensorLimit(ULONG id) { return id == 441 || id == 443 || id == 489 || id == 491; }

// The writers of a record's value.
struct Writer {
    const char* name;
    std::function<HRESULT(IUnknown* dtm, ULONG id, const VARIANT& value)> write;
};

template <class Interface>
ComPtr<Interface> As(IUnknown* dtm)
{
    ComPtr<Interface> result;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf())));
    return result;
}

const Writer kWriters[] = {
    {"attribute",
     [](IUnknown* dtm, ULONG id, const VARIANT& v) {
         return As<IParameterAttributes>(dtm)->SetParameterAttribute(ScopedVariant(id).Get(),
                                                                      ScopedVariant(kValueField).Get(), v);
     }},
    {"value and flags",
     [](IUnknown* dtm, ULONG id, const VARIANT& v) {
         ScopedVariant value(v);
         return As<IParameterAccess>(dtm)->SetParameterValueAndFlags(ScopedVariant(id).Get(), value.AsInput(), nullptr);
     }},
    {"value store",
     [](IUnknown* dtm, ULONG id, const VARIANT& v) {
         return As<IParameterAccess>(dtm)->SetParameterValue(ScopedVariant(id).Get(), v);
     }},
};

ComPtr<IStream> NewStream()
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
    return stream;
}
void Rewind(IStream* stream) { stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr); }

// What a save or a document could change: every record's value and flags, the modified mark and
// the save requests the frame was sent.
struct DataSetState {
    std::vector<Record> records;
    LONG modified = -1;
    std::size_t saveRequests = 0;
};
DataSetState StateOf(frame::ConfiguredDtm& dtm)
{
    DataSetState state;
    state.records = RecordsOf(dtm.Dtm());
    As<IDataSetModified>(dtm.Dtm())->GetModified(&state.modified);
    state.saveRequests = dtm.Log()->CallsOf("SaveRequest").size();
    return state;
}
void ExpectSameState(const DataSetState& before, const DataSetState& after)
{
    ASSERT_EQ(before.records.size(), after.records.size());
    for (std::size_t i = 0; i < before.records.size(); ++i) {
        EXPECT_TRUE(Same(before.records[i].value.Get(), after.records[i].value.Get())) << before.records[i].id;
        EXPECT_EQ(before.records[i].flags, after.records[i].flags) << before.records[i].id;
    }
    EXPECT_EQ(before.modified, after.modified);
    EXPECT_EQ(before.saveRequests, after.saveRequests);
}

// The values saved with the data set, as `source` holds them, are those `target` holds.
void ExpectSavedValues(const char* trip, const std::vector<Record>& source, IUnknown* target)
{
    const std::vector<Record> loaded = RecordsOf(target);
    ASSERT_EQ(source.size(), loaded.size()) << trip;
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i].saved) {
            EXPECT_TRUE(Same(source[i].value.Get(), loaded[i].value.Get())) << trip << ": " << source[i].id;
        }
}

// A save of the source loaded into a new DTM of the module.
struct Persistence {
    const char* name;
    std::function<void(IUnknown* source, IUnknown* target)> run;
};
const Persistence kPersistence[] = {
    {"stream",
     [](IUnknown* source, IUnknown* target) {
         ComPtr<IStream> stream = NewStream();
         EXPECT_EQ(S_OK, As<IPersistStreamInit>(source)->Save(stream.Get(), FALSE));
         Rewind(stream.Get());
         EXPECT_EQ(S_OK, As<IPersistStreamInit>(target)->Load(stream.Get()));
     }},
    {"property bag",
     [](IUnknown* source, IUnknown* target) {
         ComPtr<IPropertyBag> bag;
         EXPECT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
         EXPECT_EQ(S_OK, As<IPersistPropertyBag>(source)->Save(bag.Get(), FALSE, TRUE));
         EXPECT_EQ(S_OK, As<IPersistPropertyBag>(target)->Load(bag.Get(), nullptr));
     }},
    {"private persistence",
     [](IUnknown* source, IUnknown* target) {
         ComPtr<IStream> stream = NewStream();
         EXPECT_EQ(S_OK, As<IDataSetPersistence>(source)->SaveToStream(stream.Get()));
         Rewind(stream.Get());
         EXPECT_EQ(S_OK, As<IDataSetPersistence>(target)->LoadFromStream(stream.Get()));
     }},
    {"data-set section",
     [](IUnknown* source, IUnknown* target) {
         ComPtr<IStream> stream = NewStream();
         VARIANT_BOOL done = VARIANT_FALSE;
         EXPECT_EQ(S_OK, As<IParameterAccess2>(source)->SaveParameterData(stream.Get(), &done));
         Rewind(stream.Get());
         EXPECT_EQ(S_OK, As<IParameterAccess2>(target)->LoadParameterData(stream.Get(), &done));
     }},
};

// Every record without a relation, filled at once by one writer with a value of another type,
// holds it converted to its own type. Each save, loaded into a new DTM, gives the values back;
// the DTM's parameter document, export, document of changed records and change document, handed
// back to it after a save, change no value and no flag, set no modified mark and ask the frame
// for no save; and its export, imported into a new DTM, gives that one the values.
TEST(StoredValuesOfTheModule, EveryRecordGivenAnotherTypeHoldsAndGivesBackItsOwnType)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    std::vector<BYTE> firstExport;
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        frame::ConfiguredDtm source(u"TT 101", u"planningEngineer", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, source.Configured());
        IUnknown* dtm = source.Dtm();

        std::vector<std::pair<ULONG, ScopedVariant>> filled;
        for (const Record& r : RecordsOf(dtm)) {
            const std::optional<ScopedVariant> value = ValueOfAnotherType(r);
            if (r.related || IsSensorLimit(r.id) || !value)
                continue;
            // Converted as the value store converts it.
            ScopedVariant expected;
            ASSERT_EQ(S_OK, k7140::ConvertVariantType(expected.Receive(), value->AsInput(), r.type)) << r.id;
            ASSERT_EQ(S_OK, writer.write(dtm, r.id, value->Get())) << r.id;
            filled.emplace_back(r.id, std::move(expected));
        }
        ASSERT_GT(filled.size(), 850u);
        const std::vector<Record> records = RecordsOf(dtm);
        for (const Record& r : records)
            EXPECT_EQ(r.type, r.value.type()) << r.id;
        // Each filled record holds its value, and is marked changed, as a change document lists it.
        for (const auto& entry : filled) {
            const Record& held = *std::find_if(records.begin(), records.end(),
                                               [&](const Record& r) { return r.id == entry.first; });
            EXPECT_TRUE(Same(entry.second.Get(), held.value.Get())) << held.id;
            ASSERT_EQ(S_OK, As<IParameterAttributes>(dtm)->SetParameterAttribute(
                                ScopedVariant(held.id).Get(), ScopedVariant(kStateFlagsField).Get(),
                                ScopedVariant(held.flags | kChanged).Get()));
        }
        std::u16string parameters;
        ASSERT_EQ(S_OK, source.GetParameters(&parameters));
        ComPtr<IStream> exported = NewStream();
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, As<IDtmImportExport>(dtm)->Export(exported.Get(), &ok));
        ScopedBstr changedRecords;
        ASSERT_EQ(S_OK, As<IParameterDocument>(dtm)->GetParameterDocument(changedRecords.Receive()));
        const std::size_t told = source.Log()->CallsOf("OnParameterChanged").size();
        ASSERT_EQ(S_OK, As<IPersistStreamInit>(dtm)->Save(NewStream().Get(), TRUE));
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return source.Log()->CallsOf("OnParameterChanged").size() > told; }));
        const std::u16string changeDocument = source.Log()->CallsOf("OnParameterChanged").back().text;
        const DataSetState saved = StateOf(source);
        ASSERT_EQ(0, saved.modified);

        for (const Persistence& trip : kPersistence) {
            ComPtr<IUnknown> target;
            ASSERT_EQ(S_OK, frame::CreateDtmByProgId(frame::kDtmProgId, &target));
            trip.run(dtm, target.Get());
            ExpectSavedValues(trip.name, saved.records, target.Get());
        }

        {
            SCOPED_TRACE("GetParameters and SetParameters");
            VARIANT_BOOL result = VARIANT_FALSE;
            EXPECT_EQ(S_OK, source.SetParameters(parameters, &result));
            EXPECT_EQ(VARIANT_TRUE, result);
            ExpectSameState(saved, StateOf(source));
        }
        {
            SCOPED_TRACE("export and import");
            Rewind(exported.Get());
            EXPECT_EQ(S_OK, As<IDtmImportExport>(dtm)->Import(exported.Get(), &ok));
            EXPECT_EQ(VARIANT_TRUE, ok);
            ExpectSameState(saved, StateOf(source));
        }
        {
            SCOPED_TRACE("SetParameterDocument");
            EXPECT_EQ(S_OK, As<IParameterDocument>(dtm)->SetParameterDocument(changedRecords.Get()));
            ExpectSameState(saved, StateOf(source));
        }
        {
            SCOPED_TRACE("change document");
            EXPECT_EQ(S_OK, As<IFdtEvents>(dtm)->OnParameterChanged(ScopedBstr(u"TT 101").Get(),
                                                                   ScopedBstr(changeDocument).Get()));
            ExpectSameState(saved, StateOf(source));
        }
        EXPECT_TRUE(source.Log()->InvalidDocuments().empty());

        // Every writer stored the same values, so each wrote the same export: one is imported
        // into a new DTM.
        STATSTG stat{};
        exported->Stat(&stat, STATFLAG_NONAME);
        std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
        Rewind(exported.Get());
        ULONG read = 0;
        exported->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        if (!firstExport.empty()) {
            EXPECT_TRUE(firstExport == bytes);
            continue;
        }
        firstExport = bytes;
        frame::ConfiguredDtm imported(u"TT 102", u"planningEngineer", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, imported.Configured());
        Rewind(exported.Get());
        EXPECT_EQ(S_OK, As<IDtmImportExport>(imported.Dtm())->Import(exported.Get(), &ok));
        EXPECT_EQ(VARIANT_TRUE, ok);
        ExpectSavedValues("imported into a new DTM", saved.records, imported.Dtm());
    }
}

}  // namespace
