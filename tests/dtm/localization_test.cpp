// The DTM's localization part on a real DTM: where it finds its translation file, what a
// missing or broken file leaves, its languages, the about file, and its own texts translated
// through IParameterAttributes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IAboutInformation.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterValidation.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/automation/string_resources.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"
#include "xml/enum_list.h"
#include "xml/enumeration_translation.h"
#include "xml/module_folders.h"
#include "xml/user_message.h"

namespace k7140 {
namespace {

namespace fs = std::filesystem;

// A DTM whose diagnostics and service-command texts the test can read.
class LocalizedDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
    std::vector<std::u16string> commandTexts;  // the texts of service command 16
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override
    {
        if (command.vt == VT_I4 && command.lVal == 16 && data.vt == VT_BSTR)
            commandTexts.emplace_back(data.bstrVal, SysStringLen(data.bstrVal));
        return S_OK;
    }
};

struct Dtm {
    Dtm()
    {
        ComObject<LocalizedDtm>* object = nullptr;
        EXPECT_EQ(ComObject<LocalizedDtm>::CreateInstance(&object), S_OK);
        self = object;
        unknown.Attach(static_cast<IQuortex_6620_Revision_2*>(object));
        unknown->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()));
        unknown->QueryInterface(IID_PPV_ARGS(language.GetAddressOf()));
        unknown->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    }
    // Loads text as the translation and selects lcid.
    void Load(std::u16string_view text, LONG lcid = 1033)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(source->LoadTranslationDocument(ScopedBstr(text).Get(), &done), S_OK);
        ASSERT_EQ(source->SetLanguage(lcid, &done), S_OK);
    }
    void Translate()
    {
        ComPtr<ITranslatable> translatable;
        ASSERT_EQ(unknown->QueryInterface(IID_PPV_ARGS(translatable.GetAddressOf())), S_OK);
        EXPECT_EQ(translatable->Translate(0), S_OK);
    }
    std::u16string Text(const char16_t* path)
    {
        ScopedBstr text;
        VARIANT_BOOL found = VARIANT_FALSE;
        const HRESULT hr = source->GetLocaleText(ScopedBstr(path).Get(), text.Receive(), &found);
        return hr == S_OK ? std::u16string(text.View()) : hr == S_FALSE ? u"<S_FALSE>" : u"<failed>";
    }
    ScopedVariant Attribute(ULONG id, ULONG mask)
    {
        ScopedVariant value;
        EXPECT_EQ(attributes->GetParameterAttribute(ScopedVariant(id), ScopedVariant(mask), value.Receive()), S_OK);
        return value;
    }
    std::u16string Name(ULONG id)
    {
        const ScopedVariant name = Attribute(id, kAttributeName);
        return std::u16string(name.Get().bstrVal, SysStringLen(name.Get().bstrVal));
    }
    std::vector<std::u16string> Entries(ULONG id)
    {
        const ScopedVariant list = Attribute(id, kAttributeEnumTexts);
        std::vector<std::u16string> entries;
        SafeArrayAccess<BSTR> access(list.Get().parray);
        for (BSTR entry : access.Data())
            entries.emplace_back(entry, SysStringLen(entry));
        return entries;
    }
    void SetEntries(ULONG id, std::initializer_list<const char16_t*> entries)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size()));
        {
            SafeArrayAccess<BSTR> access(array);
            std::size_t i = 0;
            for (const char16_t* entry : entries)
                access.Data()[i++] = SysAllocString(entry);
        }
        ASSERT_EQ(attributes->SetParameterAttribute(ScopedVariant(id), ScopedVariant(kAttributeEnumTexts),
                                                    ScopedVariant(array)),
                  S_OK);
    }
    std::vector<std::u16string>& Reports() { return self->M().reportBatch; }

    LocalizedDtm* self = nullptr;
    ComPtr<IUnknown> unknown;
    ComPtr<ITranslationSource> source;
    ComPtr<ILanguageSupport> language;
    ComPtr<IParameterAttributes> attributes;
};

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder()
        : path_(fs::path(::testing::TempDir()) /
                ("k7140-translation-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::u16string Path() const { return Utf8ToWide(path_.string()); }

private:
    fs::path path_;
};

void SetTranslationPath(const std::u16string& folder)
{
    ASSERT_EQ(RegWriteText(HKEY_LOCAL_MACHINE, kFilesKey, kTranslationPathValue, folder), ERROR_SUCCESS);
}

std::u16string Fixture(const char* name)
{
    return Utf8ToWide(std::string(K7140_FIXTURE_DIR) + "/translation/" + name);
}

constexpr char16_t kRelease[] = u"localization/ToolkitMessages/Message[@id=\"6002\"]";

TEST(TranslationLocation, AMissingFileIsReportedOnceAndLeavesEveryLookupFailing)
{
    ScopedRegistryFile registry;
    TempFolder empty;
    SetTranslationPath(empty.Path());
    Dtm d;
    const std::u16string expected = u"Translation file not found:\r\n" + empty.Path() + u"\\K7140PA_Translation.xml";
    EXPECT_EQ(d.Reports(), std::vector<std::u16string>{expected});

    EXPECT_EQ(d.Text(kRelease), u"<failed>");
    LONG count = 5;
    EXPECT_EQ(d.source->GetLanguageCount(&count), S_FALSE);
    EXPECT_EQ(count, 0);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(d.source->HasTranslation(ScopedBstr(kRelease).Get(), &flag), E_FAIL);
    EXPECT_EQ(d.source->SetLanguage(1033, &flag), E_FAIL);
    EXPECT_EQ(d.language->SelectLanguage(1033, &flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);

    // Asked again, the load fails again and says so; the caller's TRUE does not survive.
    flag = VARIANT_TRUE;
    EXPECT_EQ(d.language->ReloadTranslation(&flag), E_FAIL);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(d.Reports(), (std::vector<std::u16string>{expected, expected}));
    EXPECT_EQ(d.language->ReloadTranslation(nullptr), E_POINTER);
    d.language->IsTranslationAvailable(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

TEST(TranslationLocation, WithoutAUsableFolderTheFileBesideTheModuleIsLoaded)
{
    ScopedRegistryFile registry;
    for (const std::u16string& value : {std::u16string(u"<none>"), std::u16string(300, u'x')}) {
        if (value != u"<none>")
            SetTranslationPath(value);
        Dtm d;
        EXPECT_TRUE(d.Reports().empty()) << WideToUtf8(d.Reports().empty() ? u"" : d.Reports()[0]);
        LONG count = 0;
        EXPECT_EQ(d.source->GetLanguageCount(&count), S_OK);
        EXPECT_EQ(count, 2);  // the shipped file: English and German
        EXPECT_EQ(d.Text(kRelease), u"Release DTM");
    }
}

TEST(TranslationLocation, ABrokenFileIsReportedWithItsPositionAndLoadsNothing)
{
    ScopedRegistryFile registry;
    SetTranslationPath(Fixture("not_well_formed"));
    Dtm d;
    ASSERT_EQ(d.Reports().size(), 1u);
    const std::u16string& report = d.Reports()[0];
    EXPECT_EQ(report.rfind(u"Invalid translation file:\r\nError 0x", 0), 0u) << WideToUtf8(report);
    EXPECT_NE(report.find(u"\nLine 6, Column "), std::u16string::npos) << WideToUtf8(report);
    EXPECT_EQ(d.Text(kRelease), u"<failed>");
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(d.language->ReloadTranslation(&ok), E_FAIL);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(TranslationLanguages, AFileWithoutEnglishSelectsNothingUntilAskedForALanguage)
{
    ScopedRegistryFile registry;
    SetTranslationPath(Fixture("no_english"));
    Dtm d;
    EXPECT_TRUE(d.Reports().empty());
    EXPECT_EQ(d.Text(kRelease), u"<S_FALSE>");
    EXPECT_EQ(d.Name(850), u"func1_TARGET_MODE");  // the translation at construction changed nothing

    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(d.language->SelectLanguage(1033, &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_EQ(d.language->SelectLanguage(1036, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(d.Text(kRelease), u"Lib\u00E9rer le DTM");
    d.Translate();
    EXPECT_EQ(d.Name(850), u"Mode cible");
    EXPECT_EQ(d.language->SelectLanguage(1036, nullptr), E_POINTER);
}

TEST(TranslationLanguages, SelectLanguageTakesOnlyWhatTheShippedFileLists)
{
    ScopedRegistryFile registry;
    Dtm d;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(d.language->SelectLanguage(1031, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(d.Text(kRelease), u"DTM freigeben");
    ok = VARIANT_TRUE;
    EXPECT_EQ(d.language->SelectLanguage(1036, &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(d.Text(kRelease), u"DTM freigeben");  // the current language stays
}

TEST(TranslationAboutFile, APlainTranslatedNameStandsElseAboutFileHtm)
{
    ScopedRegistryFile registry;
    TempFolder folder;
    SetTranslationPath(folder.Path() + u"/");
    Dtm d;
    ComPtr<IAboutInformation> about;
    ASSERT_EQ(d.unknown->QueryInterface(IID_PPV_ARGS(about.GetAddressOf())), S_OK);
    const auto Path = [&] {
        ScopedBstr path;
        EXPECT_EQ(about->GetAboutFilePath(path.Receive()), S_OK);
        return std::u16string(path.View());
    };
    EXPECT_EQ(Path(), folder.Path() + u"/AboutFile.htm");  // no translation at all

    struct Row {
        const char16_t* name;
        const char16_t* file;
    };
    for (const Row row : {Row{u"Info_de.htm", u"Info_de.htm"}, Row{u"", u"AboutFile.htm"},
                          Row{u"..\\about.htm", u"AboutFile.htm"}, Row{u"sub/about.htm", u"AboutFile.htm"},
                          Row{u"c:about.htm", u"AboutFile.htm"}, Row{u"a\\b.htm", u"AboutFile.htm"},
                          Row{u"..", u"AboutFile.htm"}}) {
        d.Load(u"<localization><general><languages><language lcid=\"1033\" code=\"en\"/></languages></general>"
               u"<StringList><AboutFile><locale code=\"en\">" +
               std::u16string(row.name) + u"</locale></AboutFile></StringList></localization>");
        EXPECT_EQ(Path(), folder.Path() + u"/" + row.file) << WideToUtf8(row.name);
    }
    EXPECT_EQ(about->GetAboutFilePath(nullptr), E_POINTER);

    // The fixture whose name reaches out of the folder.
    SetTranslationPath(Fixture("about_parent"));
    Dtm parent;
    ASSERT_EQ(parent.unknown->QueryInterface(IID_PPV_ARGS(about.ReleaseAndGetAddressOf())), S_OK);
    ScopedBstr path;
    ASSERT_EQ(about->GetAboutFilePath(path.Receive()), S_OK);
    EXPECT_EQ(path.View(), Fixture("about_parent") + u"\\AboutFile.htm");
}

constexpr char16_t kLanguages[] =
    u"<general><languages><language lcid=\"1033\" code=\"en\"/><language lcid=\"1031\" code=\"de\"/>"
    u"</languages></general>";

std::u16string Entry(const char16_t* id, const char16_t* de)
{
    return u"<EnumerationEntry id=\"" + std::u16string(id) + u"\"><locale code=\"de\">" + de +
           u"</locale></EnumerationEntry>";
}

TEST(DtmTranslation, SkipsUnknownParametersButStopsAtAnUnknownEnumeration)
{
    ScopedRegistryFile registry;
    Dtm d;
    d.Load(u"<localization>" + std::u16string(kLanguages) +
               u"<DTM><ParameterList>"
               u"<Parameter parId=\"5\"><Name><locale code=\"de\">niemand</locale></Name></Parameter>"
               u"<Parameter parId=\"abc\"><Name><locale code=\"de\">keiner</locale></Name></Parameter>"
               u"<Parameter parId=\"850\"><Name><locale code=\"de\">Zielbetriebsart</locale></Name>"
               u"<Description><locale code=\"de\">Soll-Betriebsart</locale></Description></Parameter>"
               u"<Parameter parId=\"853\"><Description><locale code=\"de\">Ist-Betriebsart</locale></Description>"
               u"</Parameter>"
               u"</ParameterList><EnumerationList>"
               u"<Enumeration id=\"850\">" +
               Entry(u"8", u"Automatik") + Entry(u"8", u"second of equal ids") + Entry(u"16", u"Hand \u03A9") +
               u"</Enumeration>"
               u"<Enumeration id=\"5\">" +
               Entry(u"8", u"x") +
               u"</Enumeration>"
               u"<Enumeration id=\"326\">" +
               Entry(u"8", u"Automatik") + u"</Enumeration></EnumerationList></DTM></localization>",
           1031);
    // A hexadecimal entry, and one the file does not translate.
    d.SetEntries(850, {u"x8;AUTO", u"x10;MAN", u"128;Out of Service (O/S)"});
    d.Translate();

    EXPECT_EQ(d.Name(850), u"Zielbetriebsart");
    const ScopedVariant description = d.Attribute(850, kAttributeDescription);
    EXPECT_EQ(std::u16string(description.Get().bstrVal), u"Soll-Betriebsart");
    EXPECT_EQ(d.Name(853), u"func1_ACTUAL_MODE");  // a node without a name keeps the name...
    EXPECT_EQ(std::u16string(d.Attribute(853, kAttributeDescription).Get().bstrVal), u"Ist-Betriebsart");  // ...not its description
    // Values in decimal, the first of equal ids, a character outside Windows-1252 as "?".
    EXPECT_EQ(d.Entries(850), (std::vector<std::u16string>{u"8;Automatik", u"16;Hand ?", u"128;Out of Service (O/S)"}));
    EXPECT_EQ(d.Entries(326), std::vector<std::u16string>{u"8;AUTO"});  // after the unknown id 5
}

TEST(DtmTranslation, TheBit31EntryTakesItsSignedIdAndStaysBit31)
{
    ScopedRegistryFile registry;
    Dtm d;  // the shipped file, in English
    const auto diagnosis = d.Entries(348);
    ASSERT_EQ(diagnosis.size(), 17u);
    EXPECT_EQ(diagnosis.back(), u"-2147483648;More information available.");
    EXPECT_EQ(d.Entries(353).back(), u"2147483648;More information available.");  // not in the file
    LONG value = 0;
    ScopedBstr text;
    const ScopedVariant list = d.Attribute(348, kAttributeEnumTexts);
    ASSERT_EQ(GetEnumEntryAt(list.Get(), 16, &value, text.Receive()), S_OK);
    EXPECT_EQ(static_cast<ULONG>(value), 0x80000000u);
    EXPECT_EQ(text.View(), u"More information available.");

    ComPtr<IParameterValidation> validation;
    ASSERT_EQ(d.unknown->QueryInterface(IID_PPV_ARGS(validation.GetAddressOf())), S_OK);
    LONG flags = 0;
    ASSERT_EQ(validation->CheckParameterValue(ScopedVariant(348u), ScopedVariant(0x80000001u), &flags), S_OK);
    EXPECT_EQ(flags & 0x04, 0);

    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(d.language->SelectLanguage(1031, &ok), S_OK);
    d.Translate();
    EXPECT_EQ(d.Entries(348).back(), u"-2147483648;Weitere Informationen verf\u00FCgbar.");
    EXPECT_EQ(d.Entries(348).front(), u"0;Status OK");
}

TEST(DtmTranslation, OneParametersEnumerationFollowsTheCurrentLanguage)
{
    ScopedRegistryFile registry;
    Dtm d;
    d.Load(u"<localization>" + std::u16string(kLanguages) +
               u"<DTM><EnumerationList><Enumeration id=\"877\">" + Entry(u"1001", u"Grad Celsius") +
               u"</Enumeration></EnumerationList></DTM></localization>",
           1031);
    EXPECT_EQ(TranslateEnumerationTexts(d.unknown.Get(), 877), S_OK);
    const auto units = d.Entries(877);
    ASSERT_EQ(units.size(), 521u);
    EXPECT_EQ(units[0], u"1000;K");
    EXPECT_EQ(units[1], u"1001;Grad Celsius");
    EXPECT_EQ(units[244], u"1244;\u00B5V");

    // A parameter without enumeration is left alone; an unknown one answers the failure.
    EXPECT_EQ(TranslateEnumerationTexts(d.unknown.Get(), 868), S_OK);
    EXPECT_EQ(TranslateEnumerationTexts(d.unknown.Get(), 5), E_INVALIDARG);
    EXPECT_EQ(TranslateEnumerationTexts(nullptr, 877), E_NOINTERFACE);
}

TEST(DtmTranslation, TheDataSetCheckSpeaksTheCurrentLanguage)
{
    ScopedRegistryFile registry;
    Dtm d;
    // Station address 200 lies outside its range 0..126.
    ASSERT_EQ(d.attributes->SetParameterAttribute(ScopedVariant(3u), ScopedVariant(0x80u),
                                                  ScopedVariant(200, VT_UI1)),
              S_OK);
    VARIANT_BOOL valid = VARIANT_TRUE;
    VARIANT_BOOL set = VARIANT_FALSE;
    ASSERT_EQ(d.source->SetLanguage(1031, &set), S_OK);
    ASSERT_EQ(d.self->VerifyDataSet(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    EXPECT_EQ(d.self->commandTexts, std::vector<std::u16string>{u"Der Datensatz enth\u00E4lt ung\u00FCltige Parameter"});
}

constexpr StringTableEntry kMessages[] = {
    {605, u"Physical Block"},
    {606, u"Transducer Block 1"},
};

TEST(UserMessages, ComeFromTheResourcesTranslatedWhenTheSourceHasThem)
{
    ScopedRegistryFile registry;
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7141));
    static const std::u16string longText(5000, u'L');
    const StringTableEntry table[] = {kMessages[0], kMessages[1], {607, longText.c_str()}};
    RegisterStringTable(module, table);
    Dtm d;
    d.Load(u"<localization>" + std::u16string(kLanguages) +
               u"<UserMessages><Message resId=\"605\"><locale code=\"de\">Ger\u00E4teblock</locale></Message>"
               u"</UserMessages></localization>",
           1031);
    ComPtr<IStream> stream;  // an object without a translation source
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
    const auto Message = [](UINT id, IUnknown* object) {
        ScopedBstr text;
        EXPECT_EQ(GetUserMessage(id, text.Receive(), object), S_OK);
        return std::u16string(text.View());
    };
    EXPECT_EQ(Message(605, d.unknown.Get()), u"Ger\u00E4teblock");
    EXPECT_EQ(Message(606, d.unknown.Get()), u"Transducer Block 1");
    EXPECT_EQ(Message(605, nullptr), u"Physical Block");
    EXPECT_EQ(Message(605, stream.Get()), u"Physical Block");
    EXPECT_EQ(Message(999, d.unknown.Get()), u"");
    EXPECT_EQ(Message(607, nullptr), std::u16string(4096, u'L'));
    EXPECT_EQ(GetUserMessage(605, nullptr, nullptr), E_POINTER);
    UnregisterStringTable(module);
}

}  // namespace
}  // namespace k7140
