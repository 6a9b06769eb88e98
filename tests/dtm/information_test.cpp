// The DTM information document: valid at the frame, the device's GSD text kept character for
// character (line breaks included) whether or not the languages are replaced, and the
// languages of the translation source in its order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dtm/information_document.h"
#include "dtm/ui_test_dtm.h"
#include "interfaces/IDtmInformation.h"
#include "lib/document_checker.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"
#include "resources/html_resources.h"

namespace k7140::test {
namespace {

std::string Fixture(const char* name)
{
    std::ifstream file(std::string(K7140_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A translation source with a fixed list of languages.
class Languages : public ComObjectRoot, public DispatchImpl<ITranslationSource> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Languages, ITranslationSource>()};
        return map;
    }
    std::vector<ULONG> lcids;
    HRESULT countAnswer = S_OK;
    HRESULT GetLocaleText(BSTR, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetLanguageCount(LONG* count) override
    {
        *count = static_cast<LONG>(lcids.size());
        return countAnswer;
    }
    HRESULT GetLanguageLcid(LONG index, ULONG* lcid) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= lcids.size())
            return E_INVALIDARG;
        *lcid = lcids[static_cast<std::size_t>(index)];
        return S_OK;
    }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadTranslationDocument(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HasTranslation(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

struct Read {
    std::u16string gsd;
    std::vector<std::u16string> languages;
    std::u16string icon;
    std::u16string deviceTypeId;
};

Read ReadInformation(const std::u16string& text)
{
    Read read;
    ComPtr<IXMLDOMDocument2> document;
    CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(ScopedBstr(text), &loaded);
    if (loaded != VARIANT_TRUE)
        return read;
    auto one = [&](const char16_t* query) {
        ComPtr<IXMLDOMNode> node;
        ScopedBstr value;
        if (SUCCEEDED(document->selectSingleNode(ScopedBstr(query), node.GetAddressOf())) && node != nullptr)
            node->get_text(value.Receive());
        return std::u16string(value.View());
    };
    const std::u16string type = u"FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType";
    read.gsd = one((type + u"/@deviceTypeInformation").c_str());
    read.icon = one((type + u"/fdt:DeviceIcon/@path").c_str());
    read.deviceTypeId = one((type + u"/@deviceTypeId").c_str());
    ComPtr<IXMLDOMNodeList> nodes;
    document->selectNodes(ScopedBstr(type + u"/fdt:SupportedLanguages/fdt:LanguageId/@languageId"),
                          nodes.GetAddressOf());
    LONG count = 0;
    nodes->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        ScopedBstr value;
        nodes->get_item(i, node.GetAddressOf());
        node->get_text(value.Receive());
        read.languages.emplace_back(value.View());
    }
    return read;
}

class Information : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Information, TheGateAnswersByStateAndTheDocumentIsValid)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure(5));
    auto information = d.As<IDtmInformation>();
    ScopedBstr text;
    EXPECT_EQ(information->GetInformation(nullptr), S_FALSE);  // the state comes first
    EXPECT_EQ(information->GetInformation(text.Receive()), S_FALSE);
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    for (const ULONG state : {6u, 8u, 12u}) {
        d.As<IStateControl>()->SetState(state);
        EXPECT_EQ(information->GetInformation(nullptr), E_INVALIDARG);
        ASSERT_EQ(information->GetInformation(text.Receive()), S_OK);
        const frame::DocumentCheck check = checker.Check(text.View());
        EXPECT_EQ(check.ErrorText(), "");
        EXPECT_EQ(check.rootNamespace, "x-schema:DTMInformationSchema.xml");
    }
    const Read read = ReadInformation(std::u16string(text.View()));
    EXPECT_EQ(read.gsd, AnsiToWide(Fixture("k7140.gsd")));
    EXPECT_EQ(read.deviceTypeId, u"28992");
    // The languages of the DTM's translation, in its order.
    std::vector<std::u16string> languages;
    auto source = d.As<ITranslationSource>();
    LONG count = 0;
    ASSERT_EQ(source->GetLanguageCount(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        ULONG lcid = 0;
        source->GetLanguageLcid(i, &lcid);
        const std::string digits = std::to_string(lcid);
        languages.emplace_back(digits.begin(), digits.end());
    }
    EXPECT_GE(languages.size(), 2u);
    EXPECT_EQ(read.languages, languages);
    EXPECT_TRUE(read.icon.ends_with(u"Documents\\K7140PaDtm.ico"));
}

TEST_F(Information, TheGsdResourceIsTheFrozenFixture)
{
    EXPECT_EQ(std::string(FindHtmlResource(kGsdTextId)), Fixture("k7140.gsd"));
    EXPECT_TRUE(FindHtmlResource(1).empty());
    EXPECT_EQ(LoadHtmlResource(1), nullptr);
}

// The GSD text read by its comment headings: the heading's title and the lines below it.
struct GsdGroup {
    std::string title;
    std::vector<std::string> lines;
    bool operator==(const GsdGroup&) const = default;
};

// The GSD of the transmitter as the device's documentation lists it: its header, then each
// group under a heading "*** title ***" with its keywords and values in order.
std::vector<GsdGroup> DocumentedGsdGroups()
{
    std::vector<GsdGroup> groups;
    groups.push_back({"", {"; GSD file for K71.40", "; Company: Norvel", "; Version: 1.00", "; Date:    24 May 2006",
                           "#Profibus_DP"}});
    GsdGroup general{"General",
                     {"GSD_Revision = 3", "Vendor_Name = \"Norvel\"", "Model_Name = \"K71.40\"", "Revision = \"1.0\"",
                      "Ident_Number = 0x7140", "Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0",
                      "Hardware_Release = \"66209004\"", "Software_Release = \"V2.03 PA01\""}};
    const struct {
        const char* rate;
        int supported;
        int maxTsdr;
    } rates[] = {{"9.6", 0, 60},   {"19.2", 0, 60},  {"31.25", 1, 100}, {"45.45", 1, 250},
                 {"93.75", 1, 1000}, {"187.5", 0, 60}, {"500", 0, 100},   {"1.5M", 0, 150},
                 {"3M", 0, 250},   {"6M", 0, 450},   {"12M", 0, 800}};
    for (const auto& rate : rates)
        general.lines.push_back(std::string(rate.rate) + "_supp = " + std::to_string(rate.supported));
    for (const auto& rate : rates)
        general.lines.push_back("MaxTsdr_" + std::string(rate.rate) + " = " + std::to_string(rate.maxTsdr));
    general.lines.insert(general.lines.end(), {"Redundancy = 0", "Repeater_Ctrl_Sig = 0", "24V_Pins = 0"});
    groups.push_back(general);
    groups.push_back({"Bitmaps", {"Bitmap_Device = \"K71_40N\"", "Bitmap_Diag = \"K71_40D\"", "Bitmap_SF = \"K71_40S\""}});
    groups.push_back({"Slave specification",
                      {"Freeze_Mode_supp = 0", "Sync_Mode_supp = 0", "Auto_Baud_supp = 0", "Set_Slave_Add_Supp = 1",
                       "Min_Slave_Intervall = 250", "Modular_Station = 1", "Max_Module = 2", "Max_Input_Len = 10",
                       "Max_Output_Len = 0", "Max_Data_Len = 10", "Fail_Safe = 0", "Max_Diag_Data_Len = 14",
                       "Slave_Family = 12"}});
    groups.push_back({"User parameter data", {"Max_User_Prm_Data_Len = 3", "Ext_User_Prm_Data_Const(0) = 0x00,0x00,0x00"}});
    groups.push_back({"Extended DP features",
                      {"DPV1_Slave = 1", "C2_Read_Write_supp = 1", "C2_Max_Data_Len = 128", "C2_Read_Write_required = 1",
                       "C2_Max_Count_Channels = 3", "C2_Response_Timeout = 4000", "DPV1_Data_Types = 1",
                       "Max_Initiate_PDU_Length = 52"}});
    groups.push_back({"Physical interfaces",
                      {"Physical_Interface = 0", "Transmission_Delay_45.45 = 0", "Reaction_Delay_45.45 = 0",
                       "Transmission_Delay_93.75 = 0", "Reaction_Delay_93.75 = 0", "End_Physical_Interface",
                       "Physical_Interface = 1", "Transmission_Delay_31.25 = 0", "Reaction_Delay_31.25 = 0",
                       "End_Physical_Interface"}});
    GsdGroup diagnosis{"Device-related diagnosis", {}};
    const std::pair<int, const char*> bits[] = {
        {16, "Error appears"},         {17, "Error disappears"},          {24, "Hardware failure electronics"},
        {25, "Hardware failure mechanics"}, {26, "Motor temperature too high"}, {27, "Electronic temperature too high"},
        {28, "Memory error"},          {29, "Measurement failure"},       {30, "Device not initialized"},
        {31, "Device initialization failed"}, {32, "Zero point error"},   {33, "Power supply failed"},
        {34, "Configuration invalid"}, {35, "Restart"},                   {36, "Coldstart"},
        {37, "Maintenance required"},  {38, "Characteristics invalid"},   {39, "Ident_Number violation"},
        {55, "Extension Available"}};
    for (const auto& [bit, text] : bits)
        diagnosis.lines.push_back("Unit_Diag_Bit(" + std::to_string(bit) + ") = \"" + text + "\"");
    groups.push_back(diagnosis);
    groups.push_back({"Modules",
                      {"Module = \"Empty Module\" 0x00", "1", "EndModule", "Module = \"Analog Input (AI) short\" 0x94", "2",
                       "EndModule", "Module = \"Analog Input (AI) long\" 0x42,0x84,0x08,0x05", "3", "EndModule"}});
    groups.push_back({"Slot definition",
                      {"SlotDefinition", "Slot(1) = \"Analog Input Block 1\" 2 1,2,3",
                       "Slot(2) = \"Analog Input Block 2\" 2 1,2,3", "EndSlotDefinition"}});
    return groups;
}

// Splits a GSD text at its CRLF line ends into the header and the groups under each heading;
// the header's lines of dashes frame it and are left out.
std::vector<GsdGroup> GsdGroupsOf(std::string_view text)
{
    std::vector<GsdGroup> groups(1);
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        EXPECT_NE(end, std::string_view::npos) << "a line without CRLF: " << text;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        EXPECT_EQ(line.find('\n'), std::string_view::npos) << line;
        if (line.size() > 8 && line.starts_with(";*** ") && line.ends_with(" ***"))
            groups.push_back({std::string(line.substr(5, line.size() - 9)), {}});
        else if (!(line.size() > 2 && line.find_first_not_of('-', 1) == std::string_view::npos && line[0] == ';'))
            groups.back().lines.emplace_back(line);
    }
    return groups;
}

TEST_F(Information, TheGsdTextHasTheDevicesHeadingsAndKeywords)
{
    const std::string_view gsd = FindHtmlResource(kGsdTextId);
    EXPECT_TRUE(gsd.starts_with(";-----"));
    const std::vector<GsdGroup> groups = GsdGroupsOf(gsd);
    const std::vector<GsdGroup> documented = DocumentedGsdGroups();
    ASSERT_EQ(groups.size(), documented.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(documented[i].title);
        EXPECT_EQ(groups[i].title, documented[i].title);
        EXPECT_EQ(groups[i].lines, documented[i].lines);
    }
}

TEST_F(Information, TheLanguagesOfTheSourceReplaceTheTemplatesAndTheGsdSurvives)
{
    FdtXmlHandlerImpl handler;
    ASSERT_EQ(handler.InitializeSchemaCache(ScopedBstr(SchemaFolder() + u"/"), kDtmSchemaList), S_OK);
    std::u16string original;
    ASSERT_EQ(BuildInformationDocument(&original), S_OK);
    ComObject<Languages>* source = nullptr;
    ComObject<Languages>::CreateInstance(&source);
    ComPtr<ITranslationSource> held;
    held.Attach(source);

    source->lcids = {1031, 1033};
    std::u16string text = original;
    ASSERT_EQ(AddSupportedLanguages(source, &handler, &text), S_OK);
    const Read replaced = ReadInformation(text);
    EXPECT_EQ(replaced.languages, (std::vector<std::u16string>{u"1031", u"1033"}));
    EXPECT_EQ(replaced.gsd, AnsiToWide(Fixture("k7140.gsd")));
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    EXPECT_EQ(checker.Check(text).ErrorText(), "");

    struct Keeps {
        const char* what;
        std::vector<ULONG> lcids;
        HRESULT countAnswer;
    };
    const Keeps cases[] = {{"no language", {}, S_OK}, {"a failing source", {1031}, E_FAIL}};
    for (const Keeps& c : cases) {
        SCOPED_TRACE(c.what);
        source->lcids = c.lcids;
        source->countAnswer = c.countAnswer;
        text = original;
        AddSupportedLanguages(source, &handler, &text);
        EXPECT_EQ(text, original);
    }
    // No source at all.
    text = original;
    EXPECT_EQ(AddSupportedLanguages(nullptr, &handler, &text), S_FALSE);
    EXPECT_EQ(text, original);
}

}  // namespace
}  // namespace k7140::test
