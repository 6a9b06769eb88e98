// The DTM information document: valid at the frame, the device's GSD text kept character for
// character (line breaks included) whether or not the languages are replaced, and the
// languages of the translation source in its order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
