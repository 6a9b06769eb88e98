// Record lists, notification arrays, VariantValue and parameter ids.
#include <gtest/gtest.h>

#include "variant_test_support.h"
#include "xml/archive_record.h"
#include "xml/notification_array.h"
#include "xml/variant_id.h"
#include "xml/variant_value.h"

namespace k7140 {
namespace {

// A record with a text and a flag, and one that fails to serialize.
struct TextRecord : ArchiveRecord {
    ~TextRecord() override { SysFreeString(text); }
    bool Serialize() override { return TransferText(text) && TransferBool(flag) && TransferULong(number); }
    BSTR text = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    ULONG number = 0;
};

struct FailingRecord : ArchiveRecord {
    bool Serialize() override { return false; }
};

TEST(PairListToVariant, CyclicReadsBecomePairsAndLoadBack)
{
    ArchiveRecordList list;
    list.push_back(std::make_unique<CyclicReadRecord>(101, 2000));
    list.push_back(std::make_unique<CyclicReadRecord>(0xFFFFFFFE, 500));
    ScopedVariant data;
    ASSERT_EQ(S_OK, PairListToVariant(std::move(list), data.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, data.type());
    ASSERT_EQ(2u, data.Get().parray->rgsabound[0].cElements);
    const VARIANT& first = static_cast<VARIANT*>(data.Get().parray->pvData)[0];
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, first.vt);
    const VARIANT* pair = static_cast<VARIANT*>(first.parray->pvData);
    EXPECT_EQ(VT_UI4, pair[0].vt);
    EXPECT_EQ(101u, pair[0].ulVal);
    EXPECT_EQ(2000u, pair[1].ulVal);

    std::vector<CyclicReadRecord> loaded;
    ASSERT_EQ(S_OK, VariantToRecordList(data.Get(), loaded));
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ(0xFFFFFFFEu, loaded[1].parameterId);
    EXPECT_EQ(500u, loaded[1].periodMs);
}

TEST(PairListToVariant, TextsFlagsAndFailures)
{
    auto record = std::make_unique<TextRecord>();
    record->text = SysAllocString(u"request");
    record->flag = VARIANT_TRUE;
    record->number = 7;
    ArchiveRecordList list;
    list.push_back(std::move(record));
    ScopedVariant data;
    ASSERT_EQ(S_OK, PairListToVariant(std::move(list), data.Receive()));
    std::vector<TextRecord> loaded;
    ASSERT_EQ(S_OK, VariantToRecordList(data.Get(), loaded));
    EXPECT_EQ(u"request", testing::TextOf(loaded[0].text));
    EXPECT_EQ(VARIANT_TRUE, loaded[0].flag);
    // A record whose elements have other types does not load.
    std::vector<CyclicReadRecord> wrong;
    EXPECT_EQ(E_FAIL, VariantToRecordList(data.Get(), wrong));

    ArchiveRecordList failing;
    failing.push_back(std::make_unique<CyclicReadRecord>(1, 2));
    failing.push_back(std::make_unique<FailingRecord>());
    ScopedVariant kept(5);
    EXPECT_EQ(E_FAIL, PairListToVariant(std::move(failing), kept.AsInput()));
    EXPECT_EQ(VT_I4, kept.type());  // replaced only on success

    ScopedVariant empty;
    ASSERT_EQ(S_OK, PairListToVariant({}, empty.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, empty.type());
    EXPECT_EQ(0u, empty.Get().parray->rgsabound[0].cElements);
    EXPECT_EQ(E_POINTER, PairListToVariant({}, nullptr));
}

TEST(MakeNotificationArray, IdAndValueCopies)
{
    VariantValue id(1104u);
    ScopedVariant value(u"°C");
    ScopedVariant data;
    ASSERT_EQ(S_OK, MakeNotificationArray(id, value, data.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, data.type());
    ASSERT_EQ(2u, data.Get().parray->rgsabound[0].cElements);
    const VARIANT* elements = static_cast<VARIANT*>(data.Get().parray->pvData);
    EXPECT_EQ(VT_UI4, elements[0].vt);
    EXPECT_EQ(1104u, elements[0].ulVal);
    ASSERT_EQ(VT_BSTR, elements[1].vt);
    EXPECT_NE(value.Get().bstrVal, elements[1].bstrVal);
    EXPECT_EQ(E_POINTER, MakeNotificationArray(id, value, nullptr));
}

TEST(VariantToULong, IdsFromAnyType)
{
    const struct {
        ScopedVariant value;
        HRESULT hr;
        ULONG id;
    } rows[] = {
        {ScopedVariant(42u), S_OK, 42},
        {ScopedVariant(42), S_OK, 42},
        {ScopedVariant(u" 1104 "), S_OK, 1104},
        {ScopedVariant(-1), DISP_E_OVERFLOW, 0},
        {ScopedVariant(u"abc"), DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& row : rows) {
        ULONG id = 0;
        EXPECT_EQ(row.hr, VariantToULong(row.value, &id));
        EXPECT_EQ(row.id, id);
    }
    VariantValue empty;
    EXPECT_EQ(VT_EMPTY, empty.Get().vt);
    EXPECT_EQ(VT_I4, VariantValue(-3).Get().vt);
}

}  // namespace
}  // namespace k7140
