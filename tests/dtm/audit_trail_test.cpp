// The audit trail: a transaction from the environment to the release, and the entries the
// frame receives, byte for byte and valid, whatever the texts hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dtm/ui_test_dtm.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IParameterAccess.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

class AuditTrail : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    static std::vector<frame::RecordedCall> Entries(UiDtm& d) { return d.log->CallsOf("OnAuditTrailEvent"); }
    // The error messages the frame was given that name the text.
    static std::size_t ErrorsNaming(UiDtm& d, std::u16string_view text)
    {
        std::size_t n = 0;
        for (const auto& call : d.log->CallsOf("OnErrorMessage"))
            n += call.text.find(text) != std::u16string::npos ? 1 : 0;
        return n;
    }
    static std::u16string Attribute(const std::u16string& document, const char16_t* query)
    {
        ComPtr<IXMLDOMDocument2> parsed;
        CreateDOMDocument(IID_PPV_ARGS(parsed.GetAddressOf()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        parsed->loadXML(ScopedBstr(document), &loaded);
        ComPtr<IXMLDOMNode> node;
        ScopedBstr text;
        if (loaded == VARIANT_TRUE && SUCCEEDED(parsed->selectSingleNode(ScopedBstr(query), node.GetAddressOf())) &&
            node != nullptr)
            node->get_text(text.Receive());
        return std::u16string(text.View());
    }
};

TEST_F(AuditTrail, TheTransactionRunsFromTheEnvironmentToTheRelease)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    ASSERT_EQ(d.log->CallsOf("OnStartTransaction").size(), 1u);
    EXPECT_EQ(d.log->CallsOf("OnStartTransaction")[0].systemTag, UiDtm::kTag);
    auto audit = d.As<IAuditTrail>();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(audit->SetAuditTrailActive(VARIANT_TRUE, &accepted), S_OK);  // already active: the frame is not asked
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(d.log->CallsOf("OnStartTransaction").size(), 1u);
    EXPECT_EQ(audit->SetAuditTrailActive(VARIANT_TRUE, nullptr), E_UNEXPECTED);

    // A view opened and closed: started and finished, with the function's label.
    const frame::OpeningReport opened = d.Open(150);
    VARIANT_BOOL closed = VARIANT_FALSE;
    ASSERT_EQ(d.StandIn(opened)->Close(&closed), S_OK);
    ASSERT_TRUE(d.Released());
    const auto entries = Entries(d);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.documentError, "");
    EXPECT_EQ(Attribute(entries[0].text, u"FDT/AuditTrailEvent/@fdt:descriptor"), u"Function started");
    EXPECT_EQ(Attribute(entries[0].text, u"FDT/AuditTrailEvent/AuditTrailFunctionEvent/@fdt:display"),
              u"Offline Parameterize");
    EXPECT_EQ(Attribute(entries[1].text, u"FDT/AuditTrailEvent/@fdt:descriptor"), u"Function finished");

    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(d.dtm->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(d.log->CallsOf("OnEndTransaction").size(), 1u);
    EXPECT_FALSE(d.self->AuditTrailActive());
}

TEST_F(AuditTrail, ARefusedStartSendsNothing)
{
    UiDtm d([](frame::FrameSettings& s) { s.acceptAuditTransactions = false; });
    ASSERT_TRUE(d.Configure());
    EXPECT_EQ(d.log->CallsOf("OnStartTransaction").size(), 1u);
    auto audit = d.As<IAuditTrail>();
    EXPECT_EQ(audit->SendFunctionEvent(ScopedBstr(u"d"), ScopedBstr(u"x")), S_OK);
    EXPECT_EQ(audit->SendAuditTrailEvent(ScopedBstr(u"<FDT/>")), S_OK);
    EXPECT_TRUE(Entries(d).empty());
    // Inactive or not, a parameter event without its texts is refused.
    EXPECT_EQ(audit->SendParameterEvent(nullptr, ScopedBstr(u"n"), nullptr, ScopedBstr(u"t")), E_INVALIDARG);
}

TEST_F(AuditTrail, AFunctionEventWithoutDescriptorIsWrittenByteForByte)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    ASSERT_EQ(d.As<IAuditTrail>()->SendFunctionEvent(ScopedBstr(u""), ScopedBstr(u"Offline Parameterize")), S_OK);
    ASSERT_EQ(Entries(d).size(), 1u);
    EXPECT_EQ(Entries(d)[0].text,
              u"<?xml version=\"1.0\"?>\n<FDT xmlns          =\"x-schema:DTMAuditTrailSchema.xml\"\n\t xmlns:fdt      "
              u"=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent   >\n\t\t<AuditTrailFunctionEvent "
              u"fdt:display=\"Offline Parameterize\"/>\n\t</AuditTrailEvent>\n</FDT>");
    EXPECT_EQ(Entries(d)[0].documentError, "");
}

TEST_F(AuditTrail, AChangedValueReachesTheFrameEscapedOnceAndValid)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    const std::u16string odd = u"A&\"<B";
    ComPtr<IParameterAccess> access = d.As<IParameterAccess>();
    ASSERT_EQ(access->SetParameterValue(ScopedVariant(static_cast<ULONG>(1)), ScopedVariant(odd)), S_OK);
    const auto entries = Entries(d);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].documentError, "");
    const char16_t* variable = u"FDT/AuditTrailEvent/AuditTrailVariableEvent";
    EXPECT_EQ(Attribute(entries[0].text, (std::u16string(variable) + u"/@fdt:name").c_str()), u"Tag (VT_BSTR)");
    EXPECT_EQ(Attribute(entries[0].text, (std::u16string(variable) + u"/ChangedFrom/AuditTrailVariable/@fdt:display").c_str()),
              u"Norvel K71.40 DTM");
    EXPECT_EQ(Attribute(entries[0].text, (std::u16string(variable) + u"/ChangedTo/AuditTrailVariable/@fdt:display").c_str()),
              odd);
    EXPECT_NE(entries[0].text.find(u"fdt:display=\"A&amp;&quot;&lt;B\""), std::u16string::npos);
}

// Texts XML must be made to carry: markup, line ends, a control character, lone surrogates, a
// non-character and a very long text.
std::vector<std::pair<const char*, std::u16string>> HostileTexts()
{
    return {
        {"markup", u"<a b=\"c\" d='e'>&amp; & ]]> </a>"},
        {"CR and LF", u"one\r\ntwo\rthree\nfour\tfive"},
        {"U+0001", std::u16string(u"A") + char16_t(0x0001) + u"B"},
        {"a lone high surrogate", std::u16string(u"A") + char16_t(0xD800) + u"B"},
        {"a lone low surrogate", std::u16string(u"A") + char16_t(0xDC00) + u"B"},
        {"U+FFFE", std::u16string(u"A") + char16_t(0xFFFE) + u"B"},
        {"a very long text", std::u16string(40000, u'x') + u"<&\">"},
    };
}

// Every event document the DTM makes loads and validates with its own XML handler and in the
// frame, whatever its texts: so whether a parameter event's document validates depends on
// nothing but its shape and the schemas, which is what lets the DTM check each shape once.
TEST_F(AuditTrail, EveryEventDocumentLoadsAndValidatesWhateverItsTexts)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto audit = d.As<IAuditTrail>();
    auto access = d.As<IParameterAccess>();
    FdtXmlHandlerImpl& handler = *d.self->M().xmlHandler;
    for (const auto& [what, text] : HostileTexts()) {
        SCOPED_TRACE(what);
        const ScopedBstr t(text);
        const std::size_t before = Entries(d).size();
        ASSERT_EQ(S_OK, audit->SendParameterEvent(t.Get(), t.Get(), t.Get(), t.Get()));
        ASSERT_EQ(S_OK, audit->SendParameterEvent(nullptr, t.Get(), t.Get(), t.Get()));
        ASSERT_EQ(S_OK, audit->SendFunctionEvent(t.Get(), t.Get()));
        ASSERT_EQ(S_OK, audit->SendDeviceStatusEvent(t.Get(), ScopedVariant(ULONG{1}), ScopedVariant(LONG{2}), t.Get(),
                                                     t.Get()));
        // The value store's event of a changed text: the tag's.
        ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(ULONG{1}), ScopedVariant(text)));
        const auto entries = Entries(d);
        ASSERT_EQ(before + 5, entries.size());
        for (std::size_t i = before; i < entries.size(); ++i) {
            EXPECT_EQ("", entries[i].documentError) << i - before;
            ComPtr<IXMLDOMDocument2> loaded;
            VARIANT_BOOL ok = VARIANT_FALSE;
            handler.LoadXMLDocument(ScopedBstr(entries[i].text), loaded.GetAddressOf(), &ok);
            EXPECT_EQ(VARIANT_TRUE, ok) << i - before;
        }
    }
}

// A schema folder without the audit trail's schema: every parameter event is still sent, and
// each reports again that its document does not load.
TEST_F(AuditTrail, WithoutItsSchemaEachParameterEventReportsItsDocument)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("k7140-no-audit-schema-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& file : std::filesystem::directory_iterator(K7140_SCHEMA_DIR))
        if (file.path().filename() != "DTMAuditTrailSchema.xml")
            std::filesystem::copy_file(file.path(), folder / file.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    {
        const std::string narrow = folder.string() + "/";
        UiDtm d([&](frame::FrameSettings& s) { s.schemaPath = std::u16string(narrow.begin(), narrow.end()); });
        ASSERT_TRUE(d.Configure());
        auto audit = d.As<IAuditTrail>();
        const auto reports = [&] { return ErrorsNaming(d, u"DTMAuditTrailSchema.xml"); };
        for (std::size_t event = 1; event <= 3; ++event) {
            ASSERT_EQ(S_OK, audit->SendParameterEvent(nullptr, ScopedBstr(u"Tag (VT_BSTR)"), ScopedBstr(u"a"),
                                                      ScopedBstr(u"b")));
            EXPECT_TRUE(PumpUntil([&] { return reports() >= event; }));
            EXPECT_EQ(event, reports());
            EXPECT_EQ(event, Entries(d).size());
        }
    }
    std::filesystem::remove_all(folder);
}

// A text can keep a parameter event's document from loading by its length alone: the parser
// reads no attribute value of more than ten million bytes. Such a document is reported though
// documents of its shape loaded before, and still sent.
TEST_F(AuditTrail, AnEventTooLongToLoadIsReportedAfterOthersOfItsShape)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto audit = d.As<IAuditTrail>();
    const auto reports = [&] { return ErrorsNaming(d, u"LoadXMLDocument"); };
    const ScopedBstr name(u"Tag (VT_BSTR)"), shortText(u"a");
    ASSERT_EQ(S_OK, audit->SendParameterEvent(nullptr, name.Get(), shortText.Get(), shortText.Get()));
    const ScopedBstr longText(std::u16string(3'400'000, u'\u20AC'));  // three bytes each in UTF-8
    ASSERT_EQ(S_OK, audit->SendParameterEvent(nullptr, name.Get(), shortText.Get(), longText.Get()));
    EXPECT_TRUE(PumpUntil([&] { return reports() >= 1; }));
    EXPECT_EQ(1u, reports());
    EXPECT_EQ(2u, Entries(d).size());
}

TEST_F(AuditTrail, DeviceStatusEventsNameTheirFlag)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto audit = d.As<IAuditTrail>();
    const char16_t* names[] = {u"ok", u"warning", u"error", u"invalid"};
    for (ULONG flag = 0; flag < 4; ++flag)
        ASSERT_EQ(audit->SendDeviceStatusEvent(ScopedBstr(u"Check"), ScopedVariant(flag), ScopedVariant(),
                                               nullptr, nullptr),
                  S_OK);
    EXPECT_EQ(audit->SendDeviceStatusEvent(nullptr, ScopedVariant(static_cast<ULONG>(4)), ScopedVariant(), nullptr,
                                           nullptr),
              E_FAIL);
    EXPECT_EQ(audit->SendDeviceStatusEvent(nullptr, ScopedVariant(u"bad"), ScopedVariant(), nullptr, nullptr),
              DISP_E_TYPEMISMATCH);
    ASSERT_EQ(audit->SendDeviceStatusEvent(nullptr, ScopedVariant(static_cast<ULONG>(1)),
                                           ScopedVariant(static_cast<LONG>(4)), ScopedBstr(u"Sensor <break>"),
                                           ScopedBstr(u"Sensor \"1\"")),
              S_OK);
    const auto entries = Entries(d);
    ASSERT_EQ(entries.size(), 5u);
    for (ULONG flag = 0; flag < 4; ++flag) {
        EXPECT_EQ(entries[flag].documentError, "");
        EXPECT_EQ(Attribute(entries[flag].text, u"FDT/AuditTrailEvent/AuditTrailDeviceStatusEvent/@fdt:statusFlag"),
                  names[flag]);
    }
    EXPECT_EQ(entries[4].documentError, "");
    const char16_t* entry = u"FDT/AuditTrailEvent/AuditTrailDeviceStatusEvent/fdt:StatusInformation/fdt:EnumeratorEntry";
    EXPECT_EQ(Attribute(entries[4].text, (std::u16string(entry) + u"/@name").c_str()), u"Sensor <break>");
    EXPECT_EQ(Attribute(entries[4].text, (std::u16string(entry) + u"/@descriptor").c_str()), u"Sensor \"1\"");
    EXPECT_EQ(Attribute(entries[4].text, (std::u16string(entry) + u"/@index").c_str()), u"4");
}

TEST_F(AuditTrail, AContainerThatStopsAnsweringFailsTheEvents)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    d.self->M().container = nullptr;
    auto audit = d.As<IAuditTrail>();
    EXPECT_EQ(audit->SendFunctionEvent(nullptr, ScopedBstr(u"x")), E_FAIL);
    EXPECT_EQ(audit->SendParameterEvent(nullptr, ScopedBstr(u"n"), ScopedBstr(u"a"), ScopedBstr(u"b")), E_FAIL);
    EXPECT_EQ(audit->SendAuditTrailEvent(ScopedBstr(u"<FDT/>")), E_FAIL);
}

}  // namespace
}  // namespace k7140::test
