#include <gtest/gtest.h>

#include "variant_test_support.h"
#include "xml/enum_list.h"

namespace k7140 {
namespace {

using testing::TextList;
using testing::TextOf;

struct EntryRow {
    const char16_t* entry;
    LONG value;
    const char16_t* text;
};

TEST(EnumList, ReadsEachEntryForm)
{
    const EntryRow rows[] = {
        {u"1001;°C", 1001, u"°C"},
        {u"-5;Below", -5, u"Below"},
        {u"0x1F;Hex", 31, u"Hex"},
        {u"0x1f;hex", 31, u"hex"},
        {u"4;Max", 4, u"Max"},                        // an x after the semicolon keeps base 10
        {u"128;Out of Service (O/S)", 128, u"Out of Service (O/S)"},
        {u"2;a;b", 2, u"a;b"},                        // only the first semicolon separates
        {u"Plain", 0, u""},                           // neither semicolon nor x
        {u"0x10", 16, u""},
        {u"-0x10;neg", 16, u"neg"},                   // what stands before the x is not read
        {u"2147483648;Diagnosis bit 31", static_cast<LONG>(0x80000000u), u"Diagnosis bit 31"},
        {u"4294967295;All", -1, u"All"},
        {u"0xFFFFFFFF;All", -1, u"All"},
        {u";Empty value", 0, u"Empty value"},
    };
    std::vector<const char16_t*> entries;
    for (const auto& row : rows)
        entries.push_back(row.entry);
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size()));
    for (LONG i = 0; i < static_cast<LONG>(entries.size()); ++i) {
        ScopedBstr text(entries[static_cast<std::size_t>(i)]);
        SafeArrayPutElement(array, &i, text.Get());
    }
    ScopedVariant list(array);

    ULONG count = 0;
    ASSERT_EQ(S_OK, GetEnumEntryCount(list, &count));
    ASSERT_EQ(std::size(rows), count);
    for (ULONG i = 0; i < count; ++i) {
        LONG value = 12345;
        ScopedBstr text;
        ASSERT_EQ(S_OK, GetEnumEntryAt(list, i, &value, text.Receive()));
        EXPECT_EQ(rows[i].value, value) << i;
        EXPECT_EQ(std::u16string(rows[i].text), TextOf(text.Get())) << i;
    }
}

TEST(EnumList, RefusesOtherShapes)
{
    ULONG count = 7;
    ScopedVariant numbers(SafeArrayCreateVector(VT_I4, 0, 2));
    EXPECT_EQ(E_INVALIDARG, GetEnumEntryCount(numbers, &count));
    EXPECT_EQ(0u, count);

    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    ScopedVariant square(SafeArrayCreate(VT_BSTR, 2, bounds));
    EXPECT_EQ(E_INVALIDARG, GetEnumEntryCount(square, &count));

    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ARRAY | VT_BSTR;
    EXPECT_EQ(E_UNEXPECTED, GetEnumEntryCount(missing, &count));

    // Past the end: E_UNEXPECTED and the out-arguments untouched.
    ScopedVariant list = TextList({u"1;One"});
    LONG value = 99;
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(E_UNEXPECTED, GetEnumEntryAt(list, 1, &value, &text));
    EXPECT_EQ(99, value);
    EXPECT_EQ(reinterpret_cast<BSTR>(0x1), text);
    EXPECT_EQ(E_INVALIDARG, GetEnumEntryAt(numbers, 0, &value, &text));
    EXPECT_EQ(E_POINTER, GetEnumEntryAt(list, 0, nullptr, &text));
}

}  // namespace
}  // namespace k7140
