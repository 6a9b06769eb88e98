// Every value the data set can hold comes back from each of its round trips: the stream, the
// property bag and the private persistence exactly; the FDT parameter document, the PARAMETERS
// export and the change document, handed back to the DTM that wrote them, change nothing, and
// read into a record holding another value give the value their text says. A load that is
// refused leaves the data set as it was; a value no save could write back is refused; a
// reference is stored as the value it points to; an import asks to save exactly when a stored
// value changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "dataset/fdt_variable_writer.h"
#include "dtm/state_test_dtm.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDataSetPersistence.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/persist/property_bag.h"
#include "xml/variant_equal.h"
#include "xml/xml_node_helpers.h"

namespace k7140::test {
namespace {

constexpr LONG kValueField = 0x80;
constexpr LONG kStateFlagsField = 0x4000;

// A DTM of the K71.40 in state 8, or fresh in state 1 to load a stored data set.
struct Dtm : DtmUnderTest {
    explicit Dtm(bool configure = true)
    {
        dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
        if (!configure)
            return;
        EXPECT_EQ(S_OK, persist->InitNew());
        Configure();
    }
    void Configure()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ScopedBstr tag(u"TT 101"), type(kDeviceType), user(UserInformation(u"planningEngineer"));
        EXPECT_EQ(S_OK, dtm->Environment(tag.Get(), container.Get(), &ok));
        if (State() != kStateConfigured) {
            EXPECT_EQ(S_OK, dtm->InitNew(type.Get(), &ok));
            EXPECT_EQ(S_OK, dtm->Config(user.Get(), &ok));
        }
    }
    ParameterRecord& Record(LONG id) { return *self->ParameterData().Find(id); }
    const DataSet& Data() { return self->ParameterData(); }
    HRESULT PutAttribute(LONG id, LONG mask, const VARIANT& value)
    {
        return attributes->SetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(mask).Get(), value);
    }
    template <class Interface>
    ComPtr<Interface> As()
    {
        ComPtr<Interface> result;
        dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        return result;
    }

    ComPtr<IParameterAccess> access;
    ComPtr<IParameterAttributes> attributes;
    ComPtr<IPersistStreamInit> persist;
};

ScopedVariant Bytes(std::vector<BYTE> bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i)
        SafeArrayPutElement(array, &i, &bytes[static_cast<std::size_t>(i)]);
    return ScopedVariant(array);
}
// The bits as they are: a signalling NaN would be quieted on its way through a double.
ScopedVariant Single(std::uint32_t bits)
{
    ScopedVariant value;
    VARIANT* slot = value.Receive();
    slot->vt = VT_R4;
    std::memcpy(&slot->fltVal, &bits, sizeof bits);
    return value;
}
std::uint32_t BitsOf(const VARIANT& single)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &single.fltVal, sizeof bits);
    return bits;
}
ScopedVariant Text(const BSTR text)
{
    ScopedVariant value;
    VARIANT* slot = value.Receive();
    slot->vt = VT_BSTR;
    slot->bstrVal = text;
    return value;
}

// A record of the type that the data set saves, and that the FDT parameter document exports
// with its display text and a frame's document may write when there is such a record.
bool InFdtDocument(const ParameterRecord& r)
{
    return r.exportKind == kExportDisplay && (r.stateFlags & (r.kind == kKindDevice ? 0x20u : 0x01u)) != 0;
}
LONG RecordOf(const DataSet& data, VARTYPE vt)
{
    LONG saved = -1;
    for (const ParameterRecord& r : data.Records()) {
        if (r.vartype != vt || r.savedWithDataSet != 1)
            continue;
        if (InFdtDocument(r))
            return r.id;
        if (saved < 0)
            saved = r.id;
    }
    EXPECT_GE(saved, 0) << "no record of type " << vt;
    return saved;
}
// `count` records of that type saved with the data set and without relations of their own,
// those in the FDT parameter document first.
std::vector<LONG> RecordsOf(const DataSet& data, VARTYPE vt, std::size_t count)
{
    std::vector<LONG> inDocument, saved;
    for (const ParameterRecord& r : data.Records())
        if (r.vartype == vt && r.savedWithDataSet == 1 && r.relation.vt == VT_EMPTY)
            (InFdtDocument(r) ? inDocument : saved).push_back(r.id);
    inDocument.insert(inDocument.end(), saved.begin(), saved.end());
    EXPECT_GE(inDocument.size(), count) << "too few records of type " << vt;
    inDocument.resize(count);
    return inDocument;
}

// How a value comes back: exactly, or as the text of a document reads. A document's text does
// not tell a NaN's payload (a NaN of the text's sign comes back) nor the characters XML cannot
// carry (the writers put blanks in their place); only the DTM that wrote the text knows it for
// the value its record holds.
enum class Carried { kExactly, kAsItsTextReads };

std::u16string TextOf(const VARIANT& text)
{
    return text.bstrVal == nullptr ? std::u16string() : std::u16string(text.bstrVal, SysStringLen(text.bstrVal));
}

bool CameBack(const VARIANT& stored, const VARIANT& back, Carried carried)
{
    if (stored.vt != back.vt)
        return false;
    if (stored.vt == VT_R4) {
        if (carried == Carried::kAsItsTextReads && std::isnan(stored.fltVal))
            return std::isnan(back.fltVal) && std::signbit(back.fltVal) == std::signbit(stored.fltVal);
        return BitsOf(stored) == BitsOf(back);
    }
    if (stored.vt == VT_BSTR) {
        if (carried == Carried::kExactly)
            return (stored.bstrVal == nullptr) == (back.bstrVal == nullptr) && IsVariantEqual(stored, back);
        return back.bstrVal != nullptr && TextOf(back) == XmlCarriableText(TextOf(stored));
    }
    return IsVariantEqual(stored, back);
}

struct ValueCase {
    const char* name;
    VARTYPE vt;
    std::function<ScopedVariant()> value;
};

std::vector<ValueCase> ValueCases()
{
    return {
        {"quiet NaN", VT_R4, [] { return Single(0x7FC00000); }},
        {"negative NaN", VT_R4, [] { return Single(0xFFC00000); }},
        {"NaN with a payload", VT_R4, [] { return Single(0x7FC12345); }},
        {"signalling NaN", VT_R4, [] { return Single(0x7F800001); }},
        {"infinity", VT_R4, [] { return Single(0x7F800000); }},
        {"negative infinity", VT_R4, [] { return Single(0xFF800000); }},
        {"negative zero", VT_R4, [] { return Single(0x80000000); }},
        {"smallest subnormal", VT_R4, [] { return Single(0x00000001); }},
        {"largest single", VT_R4, [] { return Single(0x7F7FFFFF); }},
        {"one ulp above one", VT_R4, [] { return Single(0x3F800001); }},
        {"empty byte array", VT_ARRAY | VT_UI1, [] { return Bytes({}); }},
        {"two bytes", VT_ARRAY | VT_UI1, [] { return Bytes({0x0A, 0xFF}); }},
        {"null text", VT_BSTR, [] { return Text(nullptr); }},
        {"empty text", VT_BSTR, [] { return ScopedVariant(u""); }},
        {"text with a NUL", VT_BSTR, [] { return ScopedVariant(std::u16string_view(u"a\0b", 3)); }},
        {"text with U+0001 and U+001F", VT_BSTR, [] { return ScopedVariant(u"a\u0001b\u001F"); }},
        {"text with lone surrogates", VT_BSTR, [] { return ScopedVariant(u"\xD800x\xDC00"); }},
        {"text with U+FFFE and U+FFFF", VT_BSTR, [] { return ScopedVariant(u"\uFFFEa\uFFFF"); }},
        {"text with markup", VT_BSTR, [] { return ScopedVariant(u"<&\"'>"); }},
        {"text with line breaks and a tab", VT_BSTR, [] { return ScopedVariant(u"a\r\nb\tc\n"); }},
    };
}

ScopedVariant Other(VARTYPE vt)
{
    if (vt == VT_R4)
        return ScopedVariant(42.0, VT_R4);
    if (vt == VT_BSTR)
        return ScopedVariant(u"other");
    return Bytes({0x55});
}

// The ways a value enters the data set.
struct WritePath {
    const char* name;
    std::function<HRESULT(Dtm&, LONG, const VARIANT&)> write;
};

const WritePath kWritePaths[] = {
    {"value store", [](Dtm& d, LONG id, const VARIANT& v) { return d.access->SetParameterValue(ScopedVariant(id).Get(), v); }},
    {"attribute", [](Dtm& d, LONG id, const VARIANT& v) { return d.PutAttribute(id, kValueField, v); }},
    {"device answer",
     [](Dtm& d, LONG id, const VARIANT& v) { return d.access->SetTransferResult(VARIANT_TRUE, ScopedVariant(id).Get(), v, nullptr); }},
};

ComPtr<IStream> NewStream()
{
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    return stream;
}
void Rewind(IStream* stream) { stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr); }

std::vector<BYTE> BytesOf(IStream* stream)
{
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    Rewind(stream);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}
ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> stream = NewStream();
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    Rewind(stream.Get());
    return stream;
}

// The persistence round trips: each saves `source` and loads what it saved into `target`.
struct Persistence {
    const char* name;
    std::function<void(Dtm& source, Dtm& target)> run;
};

std::vector<Persistence> PersistenceTrips()
{
    return {
        {"stream",
         [](Dtm& source, Dtm& target) {
             ComPtr<IStream> stream = NewStream();
             EXPECT_EQ(S_OK, source.persist->Save(stream.Get(), TRUE));
             Rewind(stream.Get());
             EXPECT_EQ(S_OK, target.persist->Load(stream.Get()));
         }},
        {"property bag",
         [](Dtm& source, Dtm& target) {
             ComPtr<IPropertyBag> bag;
             EXPECT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
             EXPECT_EQ(S_OK, source.As<IPersistPropertyBag>()->Save(bag.Get(), TRUE, TRUE));
             EXPECT_EQ(S_OK, target.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr));
         }},
        {"private persistence",
         [](Dtm& source, Dtm& target) {
             ComPtr<IStream> stream = NewStream();
             EXPECT_EQ(S_OK, source.As<IDataSetPersistence>()->SaveToStream(stream.Get()));
             Rewind(stream.Get());
             EXPECT_EQ(S_OK, target.As<IDataSetPersistence>()->LoadFromStream(stream.Get()));
         }},
    };
}

// The documents of the DTM that a frame may hand back: each written by the DTM and read by it.
struct Document {
    std::u16string text;
    std::vector<BYTE> stream;  // the export's stream
};
struct DocumentTrip {
    const char* name;
    std::function<Document(Dtm&, const std::vector<LONG>& ids)> write;
    std::function<void(Dtm&, const Document&)> read;
};

std::vector<DocumentTrip> DocumentTrips()
{
    return {
        {"GetParameters and SetParameters",
         [](Dtm& d, const std::vector<LONG>&) {
             ScopedBstr document;
             EXPECT_EQ(S_OK, d.As<IDtmParameter>()->GetParameters(nullptr, document.Receive()));
             return Document{std::u16string(document.View()), {}};
         },
         [](Dtm& d, const Document& document) {
             VARIANT_BOOL result = VARIANT_FALSE;
             EXPECT_EQ(S_OK, d.As<IDtmParameter>()->SetParameters(nullptr, ScopedBstr(document.text).Get(), &result));
             EXPECT_EQ(VARIANT_TRUE, result);
         }},
        {"export and import",
         [](Dtm& d, const std::vector<LONG>&) {
             ComPtr<IStream> stream = NewStream();
             VARIANT_BOOL ok = VARIANT_FALSE;
             EXPECT_EQ(S_OK, d.As<IDtmImportExport>()->Export(stream.Get(), &ok));
             return Document{{}, BytesOf(stream.Get())};
         },
         [](Dtm& d, const Document& document) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             EXPECT_EQ(S_OK, d.As<IDtmImportExport>()->Import(StreamOf(document.stream).Get(), &ok));
             EXPECT_EQ(VARIANT_TRUE, ok);
         }},
        {"change document",
         [](Dtm& d, const std::vector<LONG>& ids) {
             // The change document lists the records marked changed.
             for (const LONG id : ids)
                 EXPECT_EQ(S_OK, d.PutAttribute(id, kStateFlagsField,
                                                ScopedVariant(static_cast<LONG>(d.Record(id).stateFlags | 0x100)).Get()));
             ScopedBstr document;
             EXPECT_EQ(S_OK, d.As<IParameterDocument>()->GetParameterDocument(document.Receive()));
             return Document{std::u16string(document.View()), {}};
         },
         [](Dtm& d, const Document& document) {
             EXPECT_EQ(S_OK, d.As<IParameterDocument>()->SetParameterDocument(ScopedBstr(document.text).Get()));
         }},
    };
}

// Values, state flags and the modified mark of every record, to compare before and after.
struct DataSetState {
    std::vector<ScopedVariant> values;
    std::vector<DWORD> flags;
    LONG modified = 0;
    std::size_t saveRequests = 0;
};
DataSetState StateOf(Dtm& d)
{
    DataSetState state;
    for (const ParameterRecord& record : d.Data().Records()) {
        state.values.emplace_back(record.value);
        state.flags.push_back(record.stateFlags);
    }
    d.As<IDataSetModified>()->GetModified(&state.modified);
    state.saveRequests = d.frame->CallsOf("SaveRequest").size();
    return state;
}
void ExpectSameState(const DataSetState& before, const DataSetState& after)
{
    ASSERT_EQ(before.values.size(), after.values.size());
    for (std::size_t i = 0; i < before.values.size(); ++i) {
        EXPECT_TRUE(CameBack(before.values[i].Get(), after.values[i].Get(), Carried::kExactly)) << "record index " << i;
        EXPECT_EQ(before.flags[i], after.flags[i]) << "record index " << i;
    }
    EXPECT_EQ(before.modified, after.modified);
    EXPECT_EQ(before.saveRequests, after.saveRequests);
}

class StoredValuesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(StoredValuesTest, EveryValueComesBackFromEveryRoundTripByEveryWritePath)
{
    for (const ValueCase& value : ValueCases()) {
        SCOPED_TRACE(value.name);
        // Each write path stores the value into a record of its own.
        Dtm source;
        const std::vector<LONG> ids = RecordsOf(source.Data(), value.vt, std::size(kWritePaths));
        std::vector<ScopedVariant> stored;
        for (std::size_t p = 0; p < std::size(kWritePaths); ++p) {
            const ScopedVariant given = value.value();
            ASSERT_EQ(S_OK, kWritePaths[p].write(source, ids[p], given.Get())) << kWritePaths[p].name;
            // Stored as given; the value store keeps an empty text for a null one, which it
            // takes for the same value.
            ASSERT_TRUE(CameBack(given.Get(), source.Record(ids[p]).value, Carried::kExactly) ||
                        (given.type() == VT_BSTR && IsVariantEqual(given.Get(), source.Record(ids[p]).value)))
                << kWritePaths[p].name << ": stored as given";
            stored.emplace_back(source.Record(ids[p]).value);
        }
        const auto expectCameBack = [&](const char* trip, Carried carried, const std::function<const VARIANT&(LONG)>& back) {
            for (std::size_t p = 0; p < ids.size(); ++p)
                EXPECT_TRUE(CameBack(stored[p].Get(), back(ids[p]), carried))
                    << trip << " / " << kWritePaths[p].name << ": record " << ids[p] << " came back as type " << back(ids[p]).vt;
        };

        for (const Persistence& trip : PersistenceTrips()) {
            Dtm target(false);
            trip.run(source, target);
            expectCameBack(trip.name, Carried::kExactly, [&](LONG id) -> const VARIANT& { return target.Record(id).value; });
        }
        for (const DocumentTrip& trip : DocumentTrips()) {
            SCOPED_TRACE(trip.name);
            if (std::string(trip.name) == "GetParameters and SetParameters" && !InFdtDocument(source.Record(ids[0])))
                continue;  // no record of this type is in the FDT parameter document
            const Document document = trip.write(source, ids);
            // Handed back to the DTM that wrote it, the document changes nothing.
            const DataSetState before = StateOf(source);
            trip.read(source, document);
            ExpectSameState(before, StateOf(source));
            // Read into records that hold another value, it gives the value of its text.
            for (const LONG id : ids)
                ASSERT_EQ(S_OK, source.PutAttribute(id, kValueField, Other(value.vt).Get()));
            trip.read(source, document);
            expectCameBack(trip.name, Carried::kAsItsTextReads, [&](LONG id) -> const VARIANT& { return source.Record(id).value; });
            for (std::size_t p = 0; p < ids.size(); ++p)
                ASSERT_EQ(S_OK, source.PutAttribute(ids[p], kValueField, stored[p].Get()));
        }
    }
}

TEST_F(StoredValuesTest, ARefusedLoadLeavesTheDataSetAsItWas)
{
    // A stored data set with values of every kind, among them {0A FF} in a byte array.
    Dtm source;
    const LONG bytesId = RecordOf(source.Data(), VT_ARRAY | VT_UI1);
    const LONG singleId = RecordOf(source.Data(), VT_R4);
    const LONG textId = RecordOf(source.Data(), VT_BSTR);
    ASSERT_EQ(S_OK, source.access->SetParameterValue(ScopedVariant(bytesId).Get(), Bytes({0x0A, 0xFF}).Get()));
    ASSERT_EQ(S_OK, source.access->SetParameterValue(ScopedVariant(singleId).Get(), Single(0x7FC00000).Get()));
    ComPtr<IStream> saved = NewStream();
    ASSERT_EQ(S_OK, source.persist->Save(saved.Get(), TRUE));
    const std::vector<BYTE> good = BytesOf(saved.Get());

    std::vector<BYTE> laterVersion = good;
    laterVersion[laterVersion.size() - 4] = 0x01;  // 0x301: a version word this DTM does not know
    std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<BYTE> badEntry = good;
    const std::u16string hex = u"0AFF";
    const auto at = std::search(badEntry.begin(), badEntry.end(), reinterpret_cast<const BYTE*>(hex.data()),
                                reinterpret_cast<const BYTE*>(hex.data() + hex.size()));
    ASSERT_NE(at, badEntry.end());
    at[2] = 'G';  // "0GFF" is no hexadecimal text
    const std::pair<const char*, const std::vector<BYTE>*> refused[] = {
        {"later version word", &laterVersion}, {"cut stream", &cut}, {"bad entry", &badEntry}};

    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        // Values the section reader would not take back as they are: an empty array, a number's
        // text in a number's record, a null text; and flags of its own.
        Dtm target(false);
        ASSERT_EQ(S_OK, target.PutAttribute(bytesId, kValueField, Bytes({}).Get()));
        ASSERT_EQ(S_OK, target.PutAttribute(singleId, kValueField, ScopedVariant(u"12.5").Get()));
        ASSERT_EQ(S_OK, target.PutAttribute(textId, kValueField, Text(nullptr).Get()));
        ASSERT_EQ(S_OK, target.PutAttribute(textId, kStateFlagsField, ScopedVariant(LONG{0x137}).Get()));
        const DataSetState before = StateOf(target);
        EXPECT_EQ(S_FALSE, target.persist->Load(StreamOf(*bytes).Get()));
        EXPECT_EQ(1, target.State());
        ExpectSameState(before, StateOf(target));
    }
}

// Values no save could write back as a value of the record's type: objects, arrays other than
// one-dimensional byte arrays, and values that do not convert to the record's type (a text
// that is not a number, a number out of the record's range, VT_NULL). The attribute writer
// refuses them with E_INVALIDARG; the value and flags writer and the value store, which convert
// as they do, refuse them or store what they converted them to. Nothing is changed by a
// refusal, and every save still succeeds.
TEST_F(StoredValuesTest, AValueNoSaveCouldWriteBackIsRefusedByEveryWriter)
{
    Dtm d;
    const LONG bytesId = RecordOf(d.Data(), VT_ARRAY | VT_UI1);
    const LONG singleId = RecordOf(d.Data(), VT_R4);
    const LONG textId = RecordOf(d.Data(), VT_BSTR);
    const LONG byteId = RecordOf(d.Data(), VT_UI1);
    const std::vector<LONG> all = {bytesId, singleId, textId, byteId};

    ScopedVariant nullBytes;
    nullBytes.Receive()->vt = VT_ARRAY | VT_UI1;  // parray null
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    const ScopedVariant twoDimensions(SafeArrayCreate(VT_UI1, 2, bounds));
    const ComPtr<IStream> object = NewStream();
    ScopedVariant unknown;
    VARIANT* held = unknown.Receive();
    held->vt = VT_UNKNOWN;
    held->punkVal = object.Get();
    object->AddRef();
    SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 1);
    LONG at = 0, seven = 7;
    SafeArrayPutElement(longs, &at, &seven);
    const ScopedVariant oneLong(longs);
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ScopedBstr sevenText(u"7");
    SafeArrayPutElement(texts, &at, sevenText.Get());
    const ScopedVariant oneText(texts);
    ScopedVariant null;
    null.Receive()->vt = VT_NULL;
    const ScopedVariant letters(u"abc"), tooLarge(LONG{300}), tooLargeText(u"1e39");
    struct Case {
        const char* name;
        const VARIANT* value;
        std::vector<LONG> refusedIn;
    };
    const Case cases[] = {
        {"null byte array", &nullBytes.Get(), all},
        {"two-dimensional byte array", &twoDimensions.Get(), all},
        {"object", &unknown.Get(), all},
        {"one-element array of VT_I4", &oneLong.Get(), all},
        {"one-element array of VT_BSTR", &oneText.Get(), all},
        {"VT_NULL", &null.Get(), all},
        {"a text that is not a number", &letters.Get(), {bytesId, singleId, byteId}},
        {"a number out of the record's range", &tooLarge.Get(), {bytesId, byteId}},
        // (and in a byte-array record the bytes 1E 39)
        {"a number's text out of the record's range", &tooLargeText.Get(), {singleId, byteId}},
    };
    const WritePath converting[] = {
        kWritePaths[0],
        {"value and flags",
         [](Dtm& dtm, LONG id, const VARIANT& v) {
             ScopedVariant value(v);
             ScopedVariant flags(LONG{0x7F});
             return dtm.access->SetParameterValueAndFlags(ScopedVariant(id).Get(), value.AsInput(), flags.AsInput());
         }},
    };
    for (const Case& c : cases) {
        for (const LONG id : c.refusedIn) {
            SCOPED_TRACE(std::string(c.name) + ", record " + std::to_string(id));
            DataSetState before = StateOf(d);
            EXPECT_EQ(E_INVALIDARG, d.PutAttribute(id, kValueField, *c.value));
            ExpectSameState(before, StateOf(d));
            for (const WritePath& writer : converting) {
                SCOPED_TRACE(writer.name);
                before = StateOf(d);
                if (FAILED(writer.write(d, id, *c.value)))
                    ExpectSameState(before, StateOf(d));
                else
                    EXPECT_EQ(d.Record(id).vartype, d.Record(id).value.vt);  // converted to a value of its own
            }
        }
    }
    EXPECT_EQ(S_OK, d.persist->Save(NewStream().Get(), TRUE));
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
    EXPECT_EQ(S_OK, d.As<IPersistPropertyBag>()->Save(bag.Get(), TRUE, TRUE));
    EXPECT_EQ(S_OK, d.As<IDataSetPersistence>()->SaveToStream(NewStream().Get()));

    // Arrays that convert to bytes are stored by the value store as before.
    SAFEARRAY* shorts = SafeArrayCreateVector(VT_I2, 0, 2);
    for (LONG i = 0; i < 2; ++i) {
        SHORT element = static_cast<SHORT>(i + 1);
        SafeArrayPutElement(shorts, &i, &element);
    }
    EXPECT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(bytesId).Get(), ScopedVariant(shorts).Get()));
    EXPECT_TRUE(IsVariantEqual(Bytes({1, 2}).Get(), d.Record(bytesId).value));
}

// What the attribute writer takes in another type (a number's text in a number record, an
// empty value, a currency, a date, a 64-bit number, an error code in a 32-bit record) it holds
// converted as the section writes it, and a save and load gives it back as that value.
TEST_F(StoredValuesTest, AValueOfAnotherTypeIsHeldAndComesBackConverted)
{
    Dtm source;
    const LONG singleId = RecordOf(source.Data(), VT_R4);
    const LONG byteId = RecordOf(source.Data(), VT_UI1);
    const LONG wordId = RecordOf(source.Data(), VT_UI4);
    const LONG textId = RecordOf(source.Data(), VT_BSTR);
    VARIANT currency, date, wide, error;
    VariantInit(&currency), VariantInit(&date), VariantInit(&wide), VariantInit(&error);
    currency.vt = VT_CY, currency.cyVal.int64 = 25000;  // 2.5
    date.vt = VT_DATE, date.date = 3.0;
    wide.vt = VT_I8, wide.llVal = 9;
    error.vt = VT_ERROR, error.scode = 5;
    struct Case {
        const char* name;
        LONG id;
        ScopedVariant value;
        ScopedVariant loaded;
    };
    Case cases[] = {
        {"a number's text", byteId, ScopedVariant(u"12"), ScopedVariant(LONG{12}, VT_UI1)},
        {"empty", singleId, ScopedVariant(), ScopedVariant(0.0, VT_R4)},
        {"a currency", singleId, ScopedVariant(currency), ScopedVariant(2.5, VT_R4)},
        {"a date", textId, ScopedVariant(date), ScopedVariant(u"1/2/1900")},
        {"a 64-bit number", byteId, ScopedVariant(wide), ScopedVariant(LONG{9}, VT_UI1)},
        {"an error code", wordId, ScopedVariant(error), ScopedVariant(ULONG{5})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, source.PutAttribute(c.id, kValueField, c.value.Get()));
        EXPECT_TRUE(CameBack(c.loaded.Get(), source.Record(c.id).value, Carried::kExactly))
            << "held as type " << source.Record(c.id).value.vt;
        ComPtr<IStream> stream = NewStream();
        ASSERT_EQ(S_OK, source.persist->Save(stream.Get(), TRUE));
        Rewind(stream.Get());
        Dtm target(false);
        ASSERT_EQ(S_OK, target.persist->Load(stream.Get()));
        EXPECT_TRUE(CameBack(c.loaded.Get(), target.Record(c.id).value, Carried::kExactly))
            << "loaded as type " << target.Record(c.id).value.vt;
    }
}

// Records holding a control character, a lone surrogate and NaNs with a payload: the DTM's own
// parameter document, export and change document, handed back unchanged after a save, change
// no bits and no flags, set no modified mark and ask the frame for no save.
TEST_F(StoredValuesTest, ADocumentTheDtmWroteHandedBackUnchangedChangesNothing)
{
    Dtm d;
    const LONG textId = RecordOf(d.Data(), VT_BSTR);
    const LONG singleId = RecordOf(d.Data(), VT_R4);
    LONG otherSingleId = -1;
    for (const ParameterRecord& r : d.Data().Records())
        if (r.vartype == VT_R4 && r.id != singleId && InFdtDocument(r) && r.savedWithDataSet == 1)
            otherSingleId = r.id;
    ASSERT_TRUE(InFdtDocument(d.Record(textId)) && InFdtDocument(d.Record(singleId)) && otherSingleId > 0);
    ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(textId).Get(), ScopedVariant(u"a\u0001b\xD800").Get()));
    ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(singleId).Get(), Single(0x7FC00001).Get()));
    ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(otherSingleId).Get(), Single(0xFF800001).Get()));
    std::vector<std::pair<const DocumentTrip*, Document>> documents;
    const std::vector<DocumentTrip> trips = DocumentTrips();
    for (const DocumentTrip& trip : trips)
        documents.emplace_back(&trip, trip.write(d, {textId, singleId, otherSingleId}));
    ASSERT_EQ(S_OK, d.persist->Save(NewStream().Get(), TRUE));
    const DataSetState saved = StateOf(d);
    ASSERT_EQ(0, saved.modified);
    for (const auto& [trip, document] : documents) {
        SCOPED_TRACE(trip->name);
        trip->read(d, document);
        ExpectSameState(saved, StateOf(d));
    }
    EXPECT_EQ(0x7FC00001u, BitsOf(d.Record(singleId).value));
    EXPECT_EQ(0xFF800001u, BitsOf(d.Record(otherSingleId).value));
    EXPECT_EQ(std::u16string(u"a\u0001b\xD800"), TextOf(d.Record(textId).value));
}

// The DTM's parameter document handed back with one value edited, beside records of both export
// kinds holding a control character, a NaN with a payload and a number's text the attribute
// writer took: the edit lands, and every other record keeps its bits and flags.
TEST_F(StoredValuesTest, AnEditInTheDtmsOwnParameterDocumentLandsAndTheRestStays)
{
    Dtm d;
    const std::vector<LONG> texts = RecordsOf(d.Data(), VT_BSTR, 2);
    const std::vector<LONG> singles = RecordsOf(d.Data(), VT_R4, 5);
    const LONG edited = singles[4];
    for (const LONG id : {texts[1], singles[2], singles[3]})
        ASSERT_EQ(S_OK, d.PutAttribute(id, 0x2000, ScopedVariant(LONG{2}).Get()));  // a typed fdt:Variant
    for (const LONG id : {texts[0], texts[1]})
        ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(id).Get(), ScopedVariant(u"a\u0001b").Get()));
    for (const LONG id : {singles[0], singles[2]})
        ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(id).Get(), Single(0x7FC00001).Get()));
    for (const LONG id : {singles[1], singles[3]})
        ASSERT_EQ(S_OK, d.PutAttribute(id, kValueField, ScopedVariant(u"1.5").Get()));
    ASSERT_EQ(S_OK, d.access->SetParameterValue(ScopedVariant(edited).Get(), ScopedVariant(3.25, VT_R4).Get()));
    ASSERT_EQ(S_OK, d.persist->Save(NewStream().Get(), TRUE));
    Document document = DocumentTrips()[0].write(d, {});
    const std::size_t at = document.text.find(u"\"3.25\"");
    ASSERT_NE(std::u16string::npos, at);
    document.text.replace(at, 6, u"\"4.5\"");
    const DataSetState before = StateOf(d);
    DocumentTrips()[0].read(d, document);
    const DataSetState after = StateOf(d);
    for (std::size_t i = 0; i < before.values.size(); ++i) {
        if (d.Data().Records()[i].id == edited)
            continue;
        EXPECT_TRUE(CameBack(before.values[i].Get(), after.values[i].Get(), Carried::kExactly)) << d.Data().Records()[i].id;
        EXPECT_EQ(before.flags[i], after.flags[i]) << d.Data().Records()[i].id;
    }
    EXPECT_EQ(4.5f, d.Record(edited).value.fltVal);
    EXPECT_EQ(1, after.modified);
}

// The PARAMETERS import of one VT_R4 value (its text as a document may hold it) after a save:
// the data set is marked modified and the frame asked to save exactly when the value's bits
// changed, by the value store's rule (a negative zero for a positive one; not a NaN for itself).
TEST_F(StoredValuesTest, AnImportAsksToSaveExactlyWhenAStoredValueChanged)
{
    Dtm d;
    const LONG id = RecordOf(d.Data(), VT_R4);
    struct Case {
        std::uint32_t held;
        const char16_t* text;
        std::uint32_t after;
    };
    const Case cases[] = {
        {0x00000000, u"-0.000000", 0x80000000}, {0x80000000, u"-0.000000", 0x80000000},
        {0x80000000, u"-0", 0x80000000},        {0x80000000, u"0.000000", 0x00000000},
        {0x00000000, u"0", 0x00000000},         {0x7FC00000, u"1.#QNAN0", 0x7FC00000},
        {0x7FC00000, u"1.#QNAN", 0x7FC00000},   {0x7FC00000, u"-1.#IND", 0xFFC00000},
        {0x3F800000, u"1.#QNAN", 0x7FC00000},   {0x7FC00001, u"1.#QNAN", 0x7FC00000},
        {0x7FC00001, u"1.#QNAN0", 0x7FC00001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)) + " onto " + std::to_string(c.held));
        ASSERT_EQ(S_OK, d.PutAttribute(id, kValueField, Single(c.held).Get()));
        ASSERT_EQ(S_OK, d.persist->Save(NewStream().Get(), TRUE));
        const DataSetState before = StateOf(d);
        ASSERT_EQ(0, before.modified);
        const std::string digits = std::to_string(id);
        std::u16string text = u"<?xml version=\"1.0\"?> \r\n<PARAMETERS> \r\n<Parameter \r\n\tid    =\"" +
                              std::u16string(digits.begin(), digits.end()) +
                              u"\" \r\n\tname  =\"x\" \r\n\ttype  =\"VT_R4\" \r\n\tvalue =\"" + c.text +
                              u"\" \r\n/> \r\n</PARAMETERS> \r\n";
        std::vector<BYTE> bytes(4);
        for (const char16_t ch : text)
            bytes.push_back(static_cast<BYTE>(ch));
        const ULONG count = static_cast<ULONG>(text.size());
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(count >> (8 * i));
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.As<IDtmImportExport>()->Import(StreamOf(bytes).Get(), &ok));
        EXPECT_EQ(VARIANT_TRUE, ok);
        const DataSetState after = StateOf(d);
        EXPECT_EQ(c.after, BitsOf(d.Record(id).value));
        const bool changed = c.after != c.held;
        EXPECT_EQ(changed ? 1 : 0, after.modified);
        EXPECT_EQ(before.saveRequests + (changed ? 1 : 0), after.saveRequests);
    }
}

TEST_F(StoredValuesTest, AReferenceIsStoredAsTheValueItPointsTo)
{
    Dtm source;
    const LONG bytesId = RecordOf(source.Data(), VT_ARRAY | VT_UI1);
    const LONG textId = RecordOf(source.Data(), VT_BSTR);
    const LONG numberId = RecordOf(source.Data(), VT_R4);
    const LONG tagId = 1;
    {
        auto callerByte = std::make_unique<BYTE>(BYTE{7});
        auto callerText = std::make_unique<BSTR>(SysAllocString(u"caller's"));
        auto callerBytes = std::make_unique<SAFEARRAY*>(SafeArrayCreateVector(VT_UI1, 0, 1));
        auto callerSingle = std::make_unique<float>(2.5f);
        VARIANT byteRef{}, textRef{}, bytesRef{}, singleRef{};
        byteRef.vt = VT_BYREF | VT_UI1, byteRef.pbVal = callerByte.get();
        textRef.vt = VT_BYREF | VT_BSTR, textRef.pbstrVal = callerText.get();
        bytesRef.vt = VT_BYREF | VT_ARRAY | VT_UI1, bytesRef.pparray = callerBytes.get();
        singleRef.vt = VT_BYREF | VT_R4, singleRef.pfltVal = callerSingle.get();
        // Every writer: the value store, the attribute (value, default, range) and the address.
        ASSERT_EQ(S_OK, source.PutAttribute(bytesId, kValueField, bytesRef));
        ASSERT_EQ(S_OK, source.PutAttribute(textId, kValueField, textRef));
        ASSERT_EQ(S_OK, source.access->SetParameterValue(ScopedVariant(numberId).Get(), singleRef));
        ASSERT_EQ(S_OK, source.PutAttribute(numberId, 0x100, singleRef));
        ASSERT_EQ(S_OK, source.PutAttribute(numberId, 0x20, byteRef));
        ASSERT_EQ(S_OK, source.access->SetParameterAddress(ScopedVariant(tagId).Get(), textRef));
        // The caller changes and frees its variables.
        *callerByte = 9;
        *callerSingle = 7.5f;
        SysFreeString(*callerText);
        *callerText = nullptr;
        SafeArrayDestroy(*callerBytes);
        *callerBytes = nullptr;
    }
    EXPECT_EQ(VT_ARRAY | VT_UI1, source.Record(bytesId).value.vt);
    EXPECT_EQ(VT_BSTR, source.Record(textId).value.vt);
    EXPECT_EQ(VT_R4, source.Record(numberId).defaultValue.vt);
    EXPECT_EQ(VT_UI1, source.Record(numberId).minimum.vt);
    EXPECT_EQ(7, source.Record(numberId).minimum.bVal);
    EXPECT_EQ(VT_BSTR, source.Record(tagId).address.vt);
    ScopedVariant read;
    ASSERT_EQ(S_OK, source.access->GetParameterValue(ScopedVariant(textId).Get(), read.Receive()));
    EXPECT_EQ(std::u16string(u"caller's"), std::u16string(read.Get().bstrVal));

    // Saved and loaded, the values are those of the time of storing.
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, source.persist->Save(stream.Get(), TRUE));
    Rewind(stream.Get());
    Dtm target(false);
    ASSERT_EQ(S_OK, target.persist->Load(stream.Get()));
    EXPECT_TRUE(IsVariantEqual(Bytes({0}).Get(), target.Record(bytesId).value));
    EXPECT_EQ(std::u16string(u"caller's"), std::u16string(target.Record(textId).value.bstrVal));
    EXPECT_EQ(2.5f, target.Record(numberId).value.fltVal);
}

}  // namespace
}  // namespace k7140::test
