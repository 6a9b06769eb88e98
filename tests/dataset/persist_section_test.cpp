#include <gtest/gtest.h>

#include <cmath>

#include "dataset/data_set_section.h"
#include "dataset/persist_stream_bytes.h"
#include "dataset/persist_test_data_set.h"
#include "dataset/variant_stream.h"
#include "platform/automation/safearray.h"
#include "platform/persist/failing_stream.h"

namespace k7140::testing {
namespace {

// One record of every type the catalogue uses, with values away from any default.
TestDataSet MixedDataSet()
{
    TestDataSet set;
    const ScopedVariant text = Owned(MakeBstr(u"Tag <1> & \"µ°C\""));
    const ScopedVariant bytes = Owned(MakeBytes({0x0A, 0xFF, 0x00}));
    VARIANT i1{}; i1.vt = VT_I1; i1.cVal = -5;
    VARIANT i2{}; i2.vt = VT_I2; i2.iVal = -1234;
    VARIANT ui2{}; ui2.vt = VT_UI2; ui2.uiVal = 65000;
    set.Add(1, VT_BSTR, u"Tag", text.Get());
    set.Add(2, VT_UI1, u"Station", MakeUI1(126));
    set.Add(3, VT_I4, u"Live", MakeI4(-7), /*persisted=*/false);
    set.Add(4, VT_R4, u"Coefficient", MakeR4(1.17549435e-38f * 3.0f));
    set.Add(5, VT_R8, u"Precise", MakeR8(-2.2250738585072014e-308 * 7.0));
    set.Add(6, VT_BOOL, u"Flag", MakeBool(true));
    set.Add(7, VT_ARRAY | VT_UI1, u"Record", bytes.Get());
    set.Add(8, VT_UI4, u"Big", MakeUI4(4000000000u));
    set.Add(9, VT_I1, u"Small", i1);
    set.Add(10, VT_I2, u"Short", i2);
    set.Add(11, VT_UI2, u"Word", ui2);
    return set;
}

// The same records holding other values.
TestDataSet ZeroedLike(const TestDataSet& model)
{
    TestDataSet set;
    for (std::size_t i = 0; i < model.RecordCount(); ++i) {
        ScopedVariant zero;
        VariantChangeType(zero.Receive(), ScopedVariant(LONG{0}).ptr(), 0, model.TypeAt(i) == (VT_ARRAY | VT_UI1) ? static_cast<VARTYPE>(VT_I4) : model.TypeAt(i));
        set.Add(model.IdAt(i), model.TypeAt(i), u"x", zero.Get(), model.IsPersistedAt(i));
    }
    return set;
}

bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_BSTR: return std::u16string(a.bstrVal) == std::u16string(b.bstrVal);
    case VT_R4: return std::memcmp(&a.fltVal, &b.fltVal, 4) == 0;
    case VT_R8: return std::memcmp(&a.dblVal, &b.dblVal, 8) == 0;
    case VT_ARRAY | VT_UI1:
        return a.parray->rgsabound[0].cElements == b.parray->rgsabound[0].cElements &&
               std::memcmp(a.parray->pvData, b.parray->pvData, a.parray->rgsabound[0].cElements) == 0;
    default: return a.llVal == b.llVal || std::memcmp(&a.llVal, &b.llVal, 4) == 0;
    }
}

std::vector<BYTE> Saved(const DataSetView& set)
{
    ComPtr<IStream> stream = StreamOf({});
    EXPECT_EQ(S_OK, SaveDataSetSection(set, stream.Get()));
    return BytesOf(stream.Get());
}

void ExpectUnchanged(const TestDataSet& before, const TestDataSet& after)
{
    for (std::size_t i = 0; i < before.RecordCount(); ++i)
        EXPECT_TRUE(SameValue(before.ValueAt(i), after.ValueAt(i))) << "record " << before.IdAt(i);
}

TEST(DataSetSectionTest, RoundTripRestoresEveryPersistedValueByTypeAndBits)
{
    const TestDataSet saved = MixedDataSet();
    const std::vector<BYTE> bytes = Saved(saved);
    TestDataSet loaded = ZeroedLike(saved);
    ComPtr<IStream> stream = StreamOf(bytes);
    ASSERT_EQ(S_OK, LoadDataSetSection(stream.Get(), loaded));
    EXPECT_EQ(bytes.size(), PositionOf(stream.Get()));  // the whole section and nothing more
    for (std::size_t i = 0; i < saved.RecordCount(); ++i) {
        if (saved.IsPersistedAt(i))
            EXPECT_TRUE(SameValue(saved.ValueAt(i), loaded.ValueAt(i))) << "record " << saved.IdAt(i);
        else
            EXPECT_EQ(0, loaded.ValueAt(i).lVal) << "a live value is not stored";
    }
    EXPECT_EQ(0, loaded.stores) << "loading puts values in without the value store";
}

TEST(DataSetSectionTest, LayoutOfCountTextAndByteArrayEntries)
{
    TestDataSet set;
    const ScopedVariant text = Owned(MakeBstr(u"abc"));
    const ScopedVariant bytes = Owned(MakeBytes({0x0A, 0xFF}));
    set.Add(1, VT_BSTR, u"a", text.Get());
    set.Add(2, VT_I4, u"b", MakeI4(5), false);
    set.Add(1104, VT_ARRAY | VT_UI1, u"c", bytes.Get());
    const std::vector<BYTE> expected = Bytes()
                                           .U16(VT_I4).U32(2)
                                           .U16(VT_UI4).U32(1).U16(VT_BSTR).Text(u"abc")
                                           .U16(VT_UI4).U32(1104).U16(0x2011).Text(u"0AFF")
                                           .bytes;
    EXPECT_EQ(expected, Saved(set));
}

TEST(DataSetSectionTest, StoredValuesAreConvertedToTheRecordsTypesOrSkipped)
{
    TestDataSet set;
    set.Add(1, VT_UI1, u"a", MakeUI1(3));
    set.Add(2, VT_UI1, u"b", MakeUI1(4));
    set.Add(3, VT_I4, u"c", MakeI4(5));
    const std::vector<BYTE> bytes = Bytes()
                                        .U16(VT_I4).U32(6)
                                        .U16(VT_UI4).U32(1).U16(VT_BSTR).Text(u"12")   // converts
                                        .U16(VT_UI4).U32(2).U16(VT_BSTR).Text(u"xyz")  // does not: kept
                                        .U16(VT_UI4).U32(1).U16(VT_UI1).Raw("\x63", 1)  // repeated id: first counts
                                        .U16(VT_UI4).U32(999).U16(VT_I4).U32(1)         // no such record
                                        .U16(VT_BSTR).Text(u"three").U16(VT_I4).U32(77) // id not a number: skipped
                                        .U16(VT_BSTR).Text(u"3").U16(VT_I4).U32(8)      // id as text converts
                                        .bytes;
    ASSERT_EQ(S_OK, LoadDataSetSection(StreamOf(bytes).Get(), set));
    EXPECT_EQ(12, set.ValueAt(0).bVal);
    EXPECT_EQ(4, set.ValueAt(1).bVal);
    EXPECT_EQ(8, set.ValueAt(2).lVal);

    const std::vector<BYTE> empty = Bytes().U16(VT_I4).U32(0).bytes;
    EXPECT_EQ(S_OK, LoadDataSetSection(StreamOf(empty).Get(), set));
    EXPECT_EQ(12, set.ValueAt(0).bVal);
}

TEST(DataSetSectionTest, DamagedSectionsAreRefusedAndChangeNothing)
{
    const Bytes head = Bytes().U16(VT_I4).U32(2).U16(VT_UI4).U32(1).U16(VT_UI1).Raw("\x01", 1).U16(VT_UI4).U32(2);
    struct Case {
        const char* what;
        Bytes tail;
        HRESULT expected;
    };
    const Case cases[] = {
        {"object entry", Bytes().U16(VT_UNKNOWN).U32(0), E_FAIL},
        {"dispatch entry", Bytes().U16(VT_DISPATCH).U32(0), E_FAIL},
        {"by-reference entry", Bytes().U16(VT_BYREF | VT_I4).U32(0), E_FAIL},
        {"odd text length", Bytes().U16(VT_BSTR).U32(3).U16(u'a').U16(0), E_FAIL},
        {"text length 1", Bytes().U16(VT_BSTR).U32(1).U16(0), E_FAIL},
        {"text longer than the stream", Bytes().U16(VT_BSTR).U32(0x7FFFFFF0).U16(u'a').U16(0), E_FAIL},
        {"text without its NUL", Bytes().U16(VT_BSTR).U32(4).U16(u'a').U16(u'b'), E_FAIL},
        {"odd hexadecimal text", Bytes().U16(0x2011).Text(u"ABC"), E_INVALIDARG},
        {"non-hexadecimal text", Bytes().U16(0x2011).Text(u"0G"), E_INVALIDARG},
        {"missing value", Bytes(), E_FAIL},
    };
    for (const Case& c : cases) {
        TestDataSet set;
        set.Add(1, VT_UI1, u"a", MakeUI1(9));
        set.Add(2, VT_BSTR, u"b", MakeI4(0));
        const TestDataSet before = set;
        Bytes bytes = head;
        bytes.Append(c.tail);
        EXPECT_EQ(c.expected, LoadDataSetSection(StreamOf(bytes.bytes).Get(), set)) << c.what;
        EXPECT_EQ(9, set.ValueAt(0).bVal) << c.what << ": the first entry was not taken over";
        ExpectUnchanged(before, set);
    }
    TestDataSet set;
    EXPECT_EQ(E_FAIL, LoadDataSetSection(StreamOf(Bytes().U16(VT_I4).U32(0xFFFFFFFF).bytes).Get(), set))
        << "negative count";
}

TEST(DataSetSectionTest, EveryCutOfASavedSectionIsRefusedWithoutChange)
{
    const TestDataSet saved = MixedDataSet();
    const std::vector<BYTE> bytes = Saved(saved);
    const TestDataSet original = ZeroedLike(saved);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TestDataSet set = original;
        EXPECT_TRUE(FAILED(LoadDataSetSection(StreamOf(bytes, cut).Get(), set))) << "cut at " << cut;
        ExpectUnchanged(original, set);
    }
}

TEST(DataSetSectionTest, SaveAnswersTheFirstFailingOrShortWrite)
{
    const TestDataSet set = MixedDataSet();
    const std::size_t size = Saved(set).size();
    for (StreamFault fault : {StreamFault::kWriteError, StreamFault::kShortWrite}) {
        for (std::size_t offset = 0; offset < size; ++offset) {
            ComPtr<IStream> stream;
            ASSERT_EQ(S_OK, CreateFailingStream(offset, fault, nullptr, 0, stream.GetAddressOf()));
            EXPECT_EQ(STG_E_MEDIUMFULL, SaveDataSetSection(set, stream.Get()))
                << "offset " << offset;
        }
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, CreateFailingStream(size, fault, nullptr, 0, stream.GetAddressOf()));
        EXPECT_EQ(S_OK, SaveDataSetSection(set, stream.Get()));
    }
}

TEST(VariantStreamTest, ObjectsAreNeitherWrittenNorRead)
{
    ComPtr<IStream> stream = StreamOf({});
    VARIANT object{};
    object.vt = VT_UNKNOWN;
    object.punkVal = stream.Get();
    EXPECT_EQ(DISP_E_BADVARTYPE, WriteVariantToStream(stream.Get(), &object));
    EXPECT_EQ(0u, BytesOf(stream.Get()).size());
}

}  // namespace
}  // namespace k7140::testing

namespace k7140::testing {
namespace {

// Whatever type tag a stream carries, a read gives a plain value or is refused: never an
// object, a reference or an array other than bytes.
TEST(VariantStreamTest, EveryTypeTagReadsAPlainValueOrIsRefused)
{
    for (ULONG tag = 0; tag <= 0xFFFF; ++tag) {
        const Bytes bytes = Bytes().U16(static_cast<USHORT>(tag)).Text(u"1");
        ScopedVariant value;
        const HRESULT hr = ReadVariantFromStream(StreamOf(bytes.bytes).Get(), value.Receive());
        if (FAILED(hr))
            continue;
        const VARTYPE vt = value.type();
        EXPECT_TRUE(vt != VT_UNKNOWN && vt != VT_DISPATCH && vt != VT_VARIANT && vt != VT_RECORD) << tag;
        EXPECT_TRUE((vt & (VT_BYREF | VT_VECTOR | VT_RESERVED)) == 0) << tag;
        EXPECT_TRUE((vt & VT_ARRAY) == 0 || vt == (VT_ARRAY | VT_UI1)) << tag;
    }
}

}  // namespace
}  // namespace k7140::testing
