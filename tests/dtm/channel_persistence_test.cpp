// The channel section of the persistence stream: its bytes as laid out, sections that are cut
// or corrupted, channel objects whose own state fails, and a refused load of a whole stream
// that leaves the DTM's channels as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dataset/persist_stream_bytes.h"
#include "dtm/channel_test_dtm.h"

namespace k7140::test {
namespace {

using k7140::testing::Bytes;
using k7140::testing::BytesOf;
using k7140::testing::StreamOf;

using ChannelPersistenceTest = ChannelTest;

const std::u16string kSecondName = u"\u041a\u0430\u043d\u0430\u043b 2";

// Two process channels written by hand from the layout: the list, then each channel's own
// state (the frame channel's "CHN1", document, module index, value).
Bytes TwoChannelSection()
{
    Bytes section;
    section.U16(VT_I4).U32(2);
    section.Text(u"ChannelId_M0_C0").Text(u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC").U32(0).U16(VT_UI4).U32(0);
    section.Text(kSecondName).Text(u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC").Text(u"<doc/>").U16(VT_UI4).U32(0x80000007);
    section.U32(0x314E4843).Text(u"<FDT a=\"1\"/>").U32(1).U32(0);
    section.U32(0x314E4843).U32(0).U32(0xFFFFFFFF).U32(0x80000007);
    return section;
}

ULONG U32At(const std::vector<BYTE>& bytes, std::size_t at)
{
    ULONG value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutU32(std::vector<BYTE>& bytes, std::size_t at, ULONG value) { std::memcpy(bytes.data() + at, &value, 4); }

// The end of the first `entries` entries of the channel list (all of them: where the channel
// objects' states begin).
std::size_t ChannelStatesStart(const std::vector<BYTE>& saved, std::size_t section, ULONG entries = ~0u)
{
    std::size_t at = section + 6;
    for (ULONG i = 0; i < std::min(entries, U32At(saved, section + 2)); ++i) {
        for (int text = 0; text < 3; ++text)
            at += 4 + U32At(saved, at);
        at += 6;
    }
    return at;
}

// A saved DTM stream damaged in the channel section (which starts at `section`) or in the
// version word behind it: the count, each entry's fields and each process channel's state.
std::vector<std::pair<std::string, std::vector<BYTE>>> Corruptions(const std::vector<BYTE>& saved, std::size_t section)
{
    std::vector<std::pair<std::string, std::vector<BYTE>>> out;
    const auto damage = [&](const std::string& what, std::size_t at, auto change) {
        std::vector<BYTE> bytes = saved;
        change(bytes, at);
        out.emplace_back(what + " at " + std::to_string(at), std::move(bytes));
    };
    damage("the count as an object", section, [](auto& b, std::size_t at) { b[at] = VT_UNKNOWN; });
    const ULONG count = U32At(saved, section + 2);
    damage("one channel more", section + 2, [&](auto& b, std::size_t at) { PutU32(b, at, count + 1); });
    std::size_t at = section + 6;
    for (ULONG i = 0; i < count; ++i) {
        damage("an odd name length", at, [](auto& b, std::size_t p) { PutU32(b, p, U32At(b, p) + 1); });
        at += 4 + U32At(saved, at);
        damage("a CLSID that is not hexadecimal", at + 4, [](auto& b, std::size_t p) { b[p] = 'G'; });
        at += 4 + U32At(saved, at);
        at += 4 + U32At(saved, at);  // the parameter document
        damage("a value of a real type", at, [](auto& b, std::size_t p) { b[p] = VT_R4; });
        at += 6;
    }
    // The states: the frame's process channels begin theirs with their tag.
    for (std::size_t p = at; p + 4 <= saved.size() - 4; ++p) {
        if (U32At(saved, p) != 0x314E4843)
            continue;
        damage("a channel state of another format", p, [](auto& b, std::size_t q) { b[q] ^= 0x01; });
        damage("a channel document of an odd length", p + 4, [](auto& b, std::size_t q) { PutU32(b, q, U32At(b, q) | 1); });
    }
    damage("a later version word", saved.size() - 4, [](auto& b, std::size_t p) { PutU32(b, p, 0x400); });
    return out;
}

std::vector<BYTE> SaveChannelSection(ChannelDtm& d, HRESULT expected = S_OK)
{
    ComPtr<IStream> stream = StreamOf({});
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(expected, d.control->SaveChannels(stream.Get(), &done));
    EXPECT_EQ(expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE, done);
    return BytesOf(stream.Get());
}

HRESULT LoadChannelSection(ChannelDtm& d, const std::vector<BYTE>& bytes, std::size_t size = SIZE_MAX)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = d.control->LoadChannels(StreamOf(bytes, size).Get(), &done);
    EXPECT_EQ(hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE, done);
    return hr;
}

// The channels of a DTM with their objects, to hold against after a refused load.
struct ChannelsAsTheyWere {
    explicit ChannelsAsTheyWere(ChannelDtm& d) : names(d.Names())
    {
        for (const std::u16string& name : names)
            objects.push_back(d.Object(name));
    }
    void Expect(ChannelDtm& d, const std::string& what) const
    {
        EXPECT_EQ(names, d.Names()) << what;
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(objects[i].Get(), d.Object(names[i]).Get()) << what;
    }
    std::vector<std::u16string> names;
    std::vector<ComPtr<IUnknown>> objects;
};

TEST_F(ChannelPersistenceTest, SectionBytesAsLaidOut)
{
    // No channel: the count alone, as VT_I4.
    ChannelDtm empty(kStateDataComplete);
    EXPECT_EQ(Bytes().U16(VT_I4).U32(0).bytes, SaveChannelSection(empty));

    // A DTM with channels loads the empty section and has none after it.
    ChannelDtm d;
    EXPECT_EQ(S_OK, LoadChannelSection(d, Bytes().U16(VT_I4).U32(0).bytes));
    EXPECT_TRUE(d.Names().empty());

    // Two channels load with their entries and states and are written back byte for byte.
    const std::vector<BYTE> fixture = TwoChannelSection().bytes;
    ASSERT_EQ(S_OK, LoadChannelSection(d, fixture));
    ASSERT_EQ((std::vector<std::u16string>{u"ChannelId_M0_C0", kSecondName}), d.Names());
    const ChannelEntry& first = d.self->ListedChannels()[0];
    const ChannelEntry& second = d.self->ListedChannels()[1];
    EXPECT_EQ(nullptr, first.parameterDocument.Get());
    EXPECT_EQ(u"<doc/>", second.parameterDocument.View());
    EXPECT_EQ(0x80000007u, second.parameterValue);
    EXPECT_EQ(u"<FDT a=\"1\"/>", d.ChannelDocument(u"ChannelId_M0_C0"));
    EXPECT_EQ(u"Load", d.Calls(kSecondName));  // not initialised before the environment
    EXPECT_EQ(fixture, SaveChannelSection(d));

    // The count comes from any type that converts to VT_I4, a negative one lists nothing.
    EXPECT_EQ(S_OK, LoadChannelSection(d, Bytes().U16(VT_BSTR).Text(u"0").bytes));
    EXPECT_EQ(S_OK, LoadChannelSection(d, Bytes().U16(VT_I2).U16(0xFFFF).bytes));
    EXPECT_TRUE(d.Names().empty());
}

TEST_F(ChannelPersistenceTest, ACutOrCorruptedSectionIsRefusedAndChangesNothing)
{
    TestChannelClasses classes;
    ChannelDtm d;
    const ChannelsAsTheyWere before(d);
    const std::vector<BYTE> fixture = TwoChannelSection().bytes;
    for (std::size_t cut = 0; cut < fixture.size(); ++cut) {
        EXPECT_NE(S_OK, LoadChannelSection(d, fixture, cut)) << cut;
        before.Expect(d, "cut at " + std::to_string(cut));
    }

    const auto entry = [](const std::u16string& name, const std::u16string& clsid) {
        return Bytes().Text(name).Text(clsid).U32(0);
    };
    const std::u16string process = ProcessChannelClsid();
    const struct {
        const char* what;
        Bytes section;
    } cases[] = {
        {"a count the stream cannot hold", Bytes().U16(VT_I4).U32(0x7FFFFFFF).Append(entry(u"a", process)).U16(VT_UI4).U32(0)},
        {"a count of no number", Bytes().U16(VT_BSTR).Text(u"two")},
        {"a count as an object", Bytes().U16(VT_UNKNOWN).U32(0)},
        {"an odd text length", Bytes().U16(VT_I4).U32(1).U32(3).Raw("abc", 3)},
        {"a text without its NUL", Bytes().U16(VT_I4).U32(1).U32(4).U16(u'a').U16(u'b')},
        {"an empty name", Bytes().U16(VT_I4).U32(1).Append(entry(u"", process)).U16(VT_UI4).U32(0)},
        {"a CLSID in braces", Bytes().U16(VT_I4).U32(1).Append(entry(u"a", u"{" + process + u"}")).U16(VT_UI4).U32(0)},
        {"a CLSID not hexadecimal", Bytes().U16(VT_I4).U32(1).Append(entry(u"a", u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EX")).U16(VT_UI4).U32(0)},
        {"a value of a real type", Bytes().U16(VT_I4).U32(1).Append(entry(u"a", process)).U16(VT_R4).U32(0)},
        {"a value as text", Bytes().U16(VT_I4).U32(1).Append(entry(u"a", process)).U16(VT_BSTR).Text(u"7")},
        {"a name twice",
         Bytes().U16(VT_I4).U32(2).Append(entry(u"a", process)).U16(VT_UI4).U32(0).Append(entry(u"a", process)).U16(VT_UI4).U32(0)},
        {"a class that is not registered",
         Bytes().U16(VT_I4).U32(1).Append(entry(u"a", u"00000000-0000-0000-0000-000000000001")).U16(VT_UI4).U32(0)},
        {"a class without IFdtChannel",
         Bytes().U16(VT_I4).U32(1).Append(entry(u"a", TestChannelClsid(TestChannelKind::WithoutFdtChannel))).U16(VT_UI4).U32(0)},
        {"a channel whose state does not load",
         Bytes().U16(VT_I4).U32(1).Append(entry(u"a", TestChannelClsid(TestChannelKind::FailingLoad))).U16(VT_UI4).U32(0).U32(0)},
        {"a channel state of another format", Bytes().U16(VT_I4).U32(1).Append(entry(u"a", process)).U16(VT_UI4).U32(0).U32(0x314E4844).U32(0).U32(0).U32(0)},
        {"a channel state with a document longer than the stream",
         Bytes().U16(VT_I4).U32(1).Append(entry(u"a", process)).U16(VT_UI4).U32(0).U32(0x314E4843).U32(1000).U32(0)},
    };
    for (const auto& c : cases) {
        EXPECT_NE(S_OK, LoadChannelSection(d, c.section.bytes)) << c.what;
        before.Expect(d, c.what);
    }
    ComPtr<IUnknown> notAStream = d.container;
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(E_FAIL, d.control->LoadChannels(notAStream.Get(), &done));
    EXPECT_EQ(E_FAIL, d.control->SaveChannels(notAStream.Get(), &done));
    EXPECT_EQ(VARIANT_FALSE, done);
    before.Expect(d, "not a stream");
}

TEST_F(ChannelPersistenceTest, ANewDataSetStartsWithoutChannels)
{
    ChannelDtm d(kStateNewDataSet);
    ASSERT_EQ(S_OK, d.Add(u"one"));
    d.Advance(kStateEnvironmentSet);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.dtm->PrepareToRelease(&ok));  // state 6 keeps the channels
    ASSERT_EQ(1u, d.Names().size());
    ASSERT_EQ(S_OK, d.persist->InitNew());
    EXPECT_TRUE(d.Names().empty());
    EXPECT_EQ(nullptr, d.Object(u"one"));
}

TEST_F(ChannelPersistenceTest, AChannelThatCannotSaveFailsTheSave)
{
    TestChannelClasses classes;
    ChannelDtm d;
    ASSERT_EQ(S_OK, d.Add(u"failing", TestChannelClsid(TestChannelKind::FailingSave)));
    SaveChannelSection(d, STG_E_MEDIUMFULL);
    ComPtr<IStream> stream = StreamOf({});
    EXPECT_EQ(S_FALSE, d.persist->Save(stream.Get(), TRUE));
}

TEST_F(ChannelPersistenceTest, ARefusedStreamLeavesTheChannelsAsTheyWere)
{
    // A saved project with the four channels and one more of a test class.
    TestChannelClasses classes;
    std::vector<BYTE> saved;
    std::size_t channelSection = 0;
    {
        ChannelDtm source;
        source.Add(u"word", TestChannelClsid(TestChannelKind::WithoutChannelObject));
        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(S_OK, source.persist->Save(stream.Get(), TRUE));
        saved = BytesOf(stream.Get());
        channelSection = saved.size() - 4 - SaveChannelSection(source).size();
    }

    // A DTM released before its configuration keeps its channels and may load another stream.
    ChannelDtm d(kStateNewDataSet);
    for (const char16_t* name : {u"one", u"two", u"three", u"four"})
        ASSERT_EQ(S_OK, d.Add(name));
    d.Advance(kStateEnvironmentSet);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.dtm->PrepareToRelease(&ok));
    ASSERT_EQ(kStateReleased, d.State());
    const ChannelsAsTheyWere before(d);

    // Cut at every byte of the count and the first entry, then through the other entries, the
    // channels' states and at every byte of the version word (each cut runs a whole load of
    // the catalogue's data set).
    const std::size_t firstEntryEnd = ChannelStatesStart(saved, channelSection, 1);
    for (std::size_t cut = channelSection; cut < saved.size();
         cut += cut < firstEntryEnd || cut + 8 >= saved.size() ? 1 : 13) {
        EXPECT_EQ(S_FALSE, d.persist->Load(StreamOf(saved, cut).Get())) << cut;
        before.Expect(d, "cut at " + std::to_string(cut));
    }
    // Damage of each kind that the section's reader must see, at each place it occurs.
    const auto corruptions = Corruptions(saved, channelSection);
    EXPECT_EQ(2u + 5 * 3 + 4 * 2 + 1, corruptions.size());
    for (const auto& [what, damaged] : corruptions) {
        EXPECT_EQ(S_FALSE, d.persist->Load(StreamOf(damaged).Get())) << what;
        before.Expect(d, what);
        ASSERT_EQ(kStateReleased, d.State());
    }

    // The whole stream loads: the five channels of the project replace the four.
    ASSERT_EQ(S_OK, d.persist->Load(StreamOf(saved).Get()));
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M0_C0", u"ChannelId_M0_C1", u"ChannelId_M1_C0", u"ChannelId_M1_C1", u"word"}),
              d.Names());
}

}  // namespace
}  // namespace k7140::test
