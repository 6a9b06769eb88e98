// Export and import of the persisted values: a data set survives the round trip unchanged,
// characters the ANSI code page lacks survive as character references, and a damaged stream
// imports whole or not at all.
#include <gtest/gtest.h>

#include "dtm/ui_test_dtm.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/project_file.h"
#include "platform/com/com_init.h"
#include "platform/persist/failing_stream.h"
#include "platform/persist/hglobal_stream.h"

namespace k7140::test {
namespace {

constexpr ULONG kTag = 1;         // a VT_BSTR parameter saved with the data set
constexpr ULONG kUnsaved = 1104;  // OnlineParamIsOpen, not saved with it

class ImportExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // The exported stream's bytes.
    static std::string Exported(UiDtm& d)
    {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(d.As<IDtmImportExport>()->Export(stream.Get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        std::vector<char> bytes;
        EXPECT_EQ(frame::StreamBytes(stream.Get(), &bytes), S_OK);
        return std::string(bytes.begin(), bytes.end());
    }
    static HRESULT Import(UiDtm& d, const std::string& bytes, VARIANT_BOOL* ok)
    {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        ULONG written = 0;
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        return d.As<IDtmImportExport>()->Import(stream.Get(), ok);
    }
    static std::string WithCount(std::string bytes, ULONG count)
    {
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(count >> (8 * i));
        return bytes;
    }
    // Values changed one by one may leave the data set as the device rules would not: Config
    // applies the relations and the rules, as an import applies them to the values it brings.
    static void MakeConsistent(UiDtm& d)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(d.dtm->Config(ScopedBstr(UserInformation(u"planningEngineer")), &ok), S_OK);
    }
    static std::u16string TextOf(UiDtm& d, ULONG id)
    {
        ScopedVariant value;
        d.As<IParameterAccess>()->GetParameterValue(ScopedVariant(id), value.Receive());
        return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"";
    }
    static void SetText(UiDtm& d, ULONG id, const std::u16string& text)
    {
        ASSERT_EQ(d.As<IParameterAccess>()->SetParameterValue(ScopedVariant(id), ScopedVariant(text)), S_OK);
    }
};

TEST_F(ImportExport, AnExportedDataSetImportsIntoANewDtmUnchanged)
{
    UiDtm source;
    ASSERT_TRUE(source.Configure());
    ULONG changed = 0;
    ASSERT_EQ(frame::ChangePersistedValues(source.dtm.Get(), &changed), S_OK);
    ASSERT_GT(changed, 700u);
    SetText(source, kTag, u"\u03A9 \u20AC & < \" \U0001F600");
    MakeConsistent(source);
    const std::string bytes = Exported(source);

    // The count is the number of bytes that follow; the text is ANSI with references for the rest.
    const ULONG count = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8 |
                        static_cast<unsigned char>(bytes[2]) << 16 | static_cast<ULONG>(static_cast<unsigned char>(bytes[3])) << 24;
    EXPECT_EQ(count, bytes.size() - 4);
    EXPECT_EQ(bytes.substr(4, 24), "<?xml version=\"1.0\"?> \r\n");
    EXPECT_NE(bytes.find("&#937; \x80 &amp; &lt; &quot; &#128512;"), std::string::npos);
    EXPECT_EQ(bytes.find("OnlineParamIsOpen"), std::string::npos);  // not saved with the data set

    UiDtm target;
    ASSERT_TRUE(target.Configure());
    ASSERT_EQ(target.As<IParameterAccess>()->SetParameterValue(ScopedVariant(kUnsaved), ScopedVariant(true)), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(Import(target, bytes, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    frame::ValueComparison comparison;
    ASSERT_EQ(frame::ComparePersistedValues(source.dtm.Get(), target.dtm.Get(), &comparison), S_OK);
    EXPECT_GT(comparison.compared, 700u);
    EXPECT_TRUE(comparison.differing.empty());
    EXPECT_EQ(TextOf(target, kTag), u"\u03A9 \u20AC & < \" \U0001F600");
    ScopedVariant kept;
    target.As<IParameterAccess>()->GetParameterValue(ScopedVariant(kUnsaved), kept.Receive());
    EXPECT_EQ(kept.Get().boolVal, VARIANT_TRUE);
    // One change report: the data set is marked modified and the frame asked once to save it.
    LONG modified = 0;
    target.As<IDataSetModified>()->GetModified(&modified);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(target.log->CallsOf("SaveRequest").size(), 1u);
}

// Only an import that changes a value is a change of the data set: one that names no
// parameter, or only values the data set holds already, neither marks it modified nor asks
// the frame to save it; one that changes a value asks exactly once.
TEST_F(ImportExport, OnlyAnImportThatChangesAValueAsksToBeSaved)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    MakeConsistent(d);
    const std::string own = Exported(d);
    ASSERT_EQ(d.As<IDataSetModified>()->SetModified(0), S_OK);  // as a save leaves it
    const auto stream = [](const std::string& text) {
        return WithCount(std::string(4, '\0') + text, static_cast<ULONG>(text.size()));
    };
    struct Case {
        const char* what;
        std::string stream;
        bool changes;
    };
    const Case cases[] = {
        {"a document that is not a PARAMETERS document", stream("<a/>"), false},
        {"an empty PARAMETERS document", stream("<PARAMETERS/>"), false},
        {"the data set's own values", own, false},
        {"a changed value", own, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.changes)
            SetText(d, kTag, u"changed before the import");
        LONG modified = 1;
        d.As<IDataSetModified>()->GetModified(&modified);
        if (!c.changes) {
            ASSERT_EQ(modified, 0);
        }
        const std::size_t saveRequests = d.log->CallsOf("SaveRequest").size();
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(Import(d, c.stream, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(d.log->CallsOf("SaveRequest").size(), saveRequests + (c.changes ? 1 : 0));
        d.As<IDataSetModified>()->GetModified(&modified);
        EXPECT_EQ(modified, c.changes ? 1 : 0);
    }
}

TEST_F(ImportExport, ADamagedStreamImportsWholeOrNotAtAll)
{
    UiDtm source;
    ASSERT_TRUE(source.Configure());
    SetText(source, kTag, u"from the export");
    const std::string bytes = Exported(source);
    UiDtm target;
    ASSERT_TRUE(target.Configure());
    // Cut at every length near both ends (the count, the head, the closing tag), and across
    // every element in between. A cut that leaves the whole document imports all of it.
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        if (cut < 200 || cut + 200 > bytes.size() || cut % 401 == 0)
            cuts.push_back(cut);
    const std::string closing = "</PARAMETERS>";
    const std::size_t whole = bytes.rfind(closing) + closing.size();
    for (const std::size_t cut : cuts) {
        SetText(target, kTag, u"before");
        const std::size_t saveRequests = target.log->CallsOf("SaveRequest").size();
        VARIANT_BOOL ok = VARIANT_TRUE;
        const HRESULT hr = Import(target, bytes.substr(0, cut), &ok);
        ASSERT_EQ(hr, cut >= whole ? S_OK : S_FALSE) << "cut at " << cut;
        ASSERT_EQ(ok, cut >= whole ? VARIANT_TRUE : VARIANT_FALSE);
        ASSERT_EQ(TextOf(target, kTag), cut >= whole ? u"from the export" : u"before") << "cut at " << cut;
        ASSERT_EQ(target.log->CallsOf("SaveRequest").size(), saveRequests + (cut >= whole ? 1 : 0));
    }
    struct Case {
        const char* what;
        std::string stream;
        HRESULT answer;
    };
    std::string withNul = bytes;
    withNul[bytes.size() / 2] = '\0';
    const Case cases[] = {
        {"a NUL inside the text", withNul, S_FALSE},
        {"a count short of the text", WithCount(bytes, static_cast<ULONG>(bytes.size() / 2)), S_FALSE},
        {"a count beyond the stream", WithCount(bytes, static_cast<ULONG>(bytes.size() + 1000)), S_OK},
        {"the largest count", WithCount(bytes, 0xFFFFFFFF), S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(target, kTag, u"before");
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(Import(target, c.stream, &ok), c.answer);
        EXPECT_EQ(c.answer == S_OK, TextOf(target, kTag) == u"from the export");
    }
}

TEST_F(ImportExport, EveryFailingOrShortWriteFailsTheExport)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    const std::size_t size = Exported(d).size();
    for (const StreamFault fault : {StreamFault::kWriteError, StreamFault::kShortWrite}) {
        for (const ULONGLONG offset : {0ull, 1ull, 3ull, 4ull, 5ull, size / 2ull, size - 1ull}) {
            SCOPED_TRACE("fault at " + std::to_string(offset));
            ComPtr<IStream> stream;
            ASSERT_EQ(CreateFailingStream(offset, fault, nullptr, 0, stream.GetAddressOf()), S_OK);
            VARIANT_BOOL ok = VARIANT_TRUE;
            EXPECT_EQ(d.As<IDtmImportExport>()->Export(stream.Get(), &ok), S_FALSE);
            EXPECT_EQ(ok, VARIANT_FALSE);
        }
    }
}

TEST_F(ImportExport, AnOperatorsImportSkipsARecordAboveTheOperator)
{
    UiDtm source;
    ASSERT_TRUE(source.Configure());
    SetText(source, kTag, u"new tag");
    ULONG changed = 0;
    ASSERT_EQ(frame::ChangePersistedValues(source.dtm.Get(), &changed), S_OK);
    MakeConsistent(source);
    const std::string bytes = Exported(source);

    UiDtm target;
    ASSERT_TRUE(target.Configure());
    target.self->M().userLevel = 2;
    ASSERT_EQ(target.As<IParameterAttributes>()->SetParameterAttribute(
                  ScopedVariant(kTag), ScopedVariant(static_cast<LONG>(0x400)), ScopedVariant(static_cast<LONG>(8))),
              S_OK);
    const std::u16string before = TextOf(target, kTag);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(Import(target, bytes, &ok), S_OK);
    EXPECT_EQ(TextOf(target, kTag), before);
    frame::ValueComparison comparison;
    ASSERT_EQ(frame::ComparePersistedValues(source.dtm.Get(), target.dtm.Get(), &comparison), S_OK);
    EXPECT_EQ(comparison.differing, (std::vector<ULONG>{kTag}));
}

}  // namespace
}  // namespace k7140::test
