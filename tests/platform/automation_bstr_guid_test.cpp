/*
 * Checks the BSTR, GUID and RPC UUID helpers against the behaviour the assertions require. BSTRs
 * carry their own length, so embedded NULs and odd byte lengths survive. SysReAllocStringLen may
 * take its new text from the string it is resizing, and ScopedBstr moves, receives and releases
 * ownership. GUID text comes out upper case in braces and is read back only from the exact braced
 * form; a refused text leaves the output untouched. RPC UUID text is lower case without braces and
 * is freed with RpcStringFree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/variant.h"
#include "platform/com/guid.h"
#include "platform/com/rpc_uuid.h"

namespace {

TEST(Bstr, LengthPrefixAndNullBehaveAsWindows)
{
    ScopedBstr text(u"Abc");
    EXPECT_EQ(3u, SysStringLen(text));
    // SysStringByteLen counts bytes, so three 16-bit characters give 6, and the terminator is in
    // neither count.
    EXPECT_EQ(6u, SysStringByteLen(text));
    EXPECT_EQ(0, text.Get()[3]);  // terminated
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(nullptr, SysAllocString(nullptr));

    // Embedded NULs and odd byte lengths are kept.
    const char bytes[] = {'a', 0, 'b'};
    ScopedBstr raw;
    // A byte length of 3 is not a whole number of characters, but the string keeps exactly those
    // three bytes and ByteLength reports 3, not a rounded count.
    raw.Reset(SysAllocStringByteLen(bytes, 3));
    EXPECT_EQ(3u, raw.ByteLength());
    EXPECT_EQ(0, std::memcmp(raw.Get(), bytes, 3));

    ScopedBstr empty(u"");
    // A null BSTR compares equal to an empty one, and empty sorts below any non-empty text; the
    // last two arguments are a locale and flags, both 0 here.
    EXPECT_EQ(VARCMP_EQ, VarBstrCmp(nullptr, empty, 0, 0));
    EXPECT_EQ(VARCMP_LT, VarBstrCmp(empty, text, 0, 0));
    EXPECT_EQ(VARCMP_GT, VarBstrCmp(text, ScopedBstr(u"Ab"), 0, 0));
}

TEST(Bstr, ReallocAndConcatenate)
{
    BSTR text = SysAllocString(u"Hello world");
    // The new text may be part of the old one.
    ASSERT_TRUE(SysReAllocStringLen(&text, text + 6, 5));
    EXPECT_EQ(std::u16string(u"world"), std::u16string(text));
    ScopedBstr joined;
    // The null right operand is taken as empty, so the joined copy equals the left text.
    ASSERT_EQ(S_OK, VarBstrCat(text, nullptr, joined.Receive()));
    EXPECT_EQ(u"world", joined.View());
    // Or the whole of it, shortened where it stands.
    ASSERT_TRUE(SysReAllocStringLen(&text, text, 3));
    EXPECT_EQ(3u, SysStringLen(text));
    EXPECT_EQ(std::u16string(u"wor"), std::u16string(text));
    SysFreeString(text);
}

// A string keeps its text and terminator whatever its size and however it is resized
// where it stands: small and large strings are kept in blocks of different kinds.
TEST(Bstr, LargeStringsResizeWhereTheyStandAcrossEverySize)
{
    // The sizes pass 32767 and 32768 on the way up to 1u << 20, then shrink to 70000 and 5, so
    // resizing in place is checked both growing and shrinking.
    const UINT sizes[] = {0, 1, 1000, 32767, 32768, 40000, 300000, 1u << 20, 70000, 5};
    BSTR text = SysAllocStringLen(nullptr, 0);
    UINT kept = 0;
    for (UINT size : sizes) {
        ASSERT_TRUE(SysReAllocStringLen(&text, text, size)) << size;
        ASSERT_EQ(size, SysStringLen(text)) << size;
        EXPECT_EQ(0, text[size]) << size;
        // Only the shorter of the old and new size can still hold the pattern: going from 300000
        // to 1u << 20 keeps 300000 characters, and going from 1u << 20 to 70000 keeps 70000.
        kept = kept < size ? kept : size;
        for (UINT i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<OLECHAR>(u'a' + i % 26), text[i]) << size << " at " << i;
        // Fill the newly grown tail with the a-to-z pattern indexed by position, so the next round
        // can check it.
        for (UINT i = kept; i < size; ++i)
            text[i] = static_cast<OLECHAR>(u'a' + i % 26);
        kept = size;
        ScopedBstr copy(std::u16string_view(text, size));
        EXPECT_EQ(std::u16string_view(text, size), copy.View()) << size;
    }
    SysFreeString(text);
}

TEST(ScopedBstr, MovesOwnershipAndReceives)
{
    ScopedBstr a(u"one");
    ScopedBstr b(std::move(a));
    EXPECT_EQ(nullptr, a.Get());
    EXPECT_EQ(u"one", b.View());
    // Receive frees the old value before the out-argument is filled.
    *b.Receive() = SysAllocString(u"two");
    EXPECT_EQ(u"two", b.View());
    // Release gives up ownership without freeing, so the caller must free the returned string.
    BSTR released = b.Release();
    EXPECT_EQ(nullptr, b.Get());
    SysFreeString(released);
}

TEST(Guid, TextRoundTripsInUpperCaseBraces)
{
    constexpr GUID id = MakeGuid("{7a2e43d0-9033-11d7-9094-00105ad83182}");
    OLECHAR text[39];
    // The count includes the terminator: 38 characters of braced text plus 1.
    ASSERT_EQ(39, StringFromGUID2(id, text, 39));
    EXPECT_EQ(std::u16string(u"{7A2E43D0-9033-11D7-9094-00105AD83182}"), std::u16string(text));
    EXPECT_EQ(0, StringFromGUID2(id, text, 38));  // no room for the terminator

    GUID parsed{};
    ASSERT_EQ(S_OK, CLSIDFromString(u"{7a2e43d0-9033-11d7-9094-00105ad83182}", &parsed));
    EXPECT_EQ(id, parsed);

    LPOLESTR allocated = nullptr;
    ASSERT_EQ(S_OK, StringFromCLSID(id, &allocated));
    EXPECT_EQ(std::u16string(text), std::u16string(allocated));
    CoTaskMemFree(allocated);
}

TEST(Guid, MalformedTextIsRefused)
{
    // Each text breaks one rule: empty, no braces, a group one digit short, a trailing character,
    // a wrong separator, a non-hex digit.
    for (const char16_t* bad : {u"", u"7A2E43D0-9033-11D7-9094-00105AD83182", u"{7A2E43D0-9033-11D7-9094-00105AD8318}",
                                u"{7A2E43D0-9033-11D7-9094-00105AD83182}x", u"{7A2E43D0+9033-11D7-9094-00105AD83182}",
                                u"{7A2E43DG-9033-11D7-9094-00105AD83182}"}) {
        IID iid = MakeGuid("{11111111-1111-1111-1111-111111111111}");
        EXPECT_EQ(CO_E_CLASSSTRING, IIDFromString(bad, &iid)) << std::u16string(bad).size();
        EXPECT_EQ(MakeGuid("{11111111-1111-1111-1111-111111111111}"), iid);  // untouched
    }
    IID iid{};
    EXPECT_EQ(CO_E_CLASSSTRING, IIDFromString(nullptr, &iid));
    CLSID clsid{};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"NORVEL_K7140.NotRegistered.1", &clsid));  // an unknown ProgID
}

TEST(Guid, CreatedGuidsAreVersion4AndDistinctAndOrdered)
{
    std::set<GUID> seen;
    for (int i = 0; i < 64; ++i) {
        GUID g{};
        ASSERT_EQ(S_OK, CoCreateGuid(&g));
        // Version 4 puts 4 in the top nibble of Data3, and the variant puts binary 10 in the top
        // two bits of Data4[0].
        EXPECT_EQ(0x4000, g.Data3 & 0xF000);
        EXPECT_EQ(0x80, g.Data4[0] & 0xC0);
        // insert reports a repeat through .second, so any duplicate among the 64 fails; std::set
        // relies on the operator< checked below.
        EXPECT_TRUE(seen.insert(g).second);
    }
    EXPECT_TRUE(MakeGuid("{00000001-0000-0000-0000-000000000000}") < MakeGuid("{00000001-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(GUID_NULL < GUID_NULL);
}

TEST(RpcUuid, TextIsLowerCaseWithoutBracesAndFreedByTheRuntime)
{
    const UUID uuid = MakeGuid("{036D1499-387B-11D4-86E1-00E0987270B9}");
    RPC_WSTR text = nullptr;
    ASSERT_EQ(RPC_S_OK, UuidToString(&uuid, &text));
    EXPECT_EQ(std::u16string(u"036d1499-387b-11d4-86e1-00e0987270b9"), std::u16string(text));
    // RpcStringFree also sets the caller's pointer to null.
    EXPECT_EQ(RPC_S_OK, RpcStringFree(&text));
    EXPECT_EQ(nullptr, text);

    UUID a{};
    UUID b{};
    ASSERT_EQ(RPC_S_OK, UuidCreate(&a));
    ASSERT_EQ(RPC_S_OK, UuidCreate(&b));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(RPC_S_INVALID_ARG, UuidCreate(nullptr));
    EXPECT_EQ(RPC_S_INVALID_ARG, UuidToString(&a, nullptr));
}

}  // namespace
