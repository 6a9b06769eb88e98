// The translation document: its languages, the selection of one, the lookups in it, a load
// that fails, and the file read as Windows-1252 whatever it declares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "support/nested_entities.h"
#include "xml/translation_document.h"
#include "xml/translation_file.h"

namespace k7140 {
namespace {

constexpr char16_t kLanguagesAndTexts[] =
    u"<localization><general><languages>"
    u"<language lcid=\"1033\" code=\"en\"/>"
    u"<language code=\"xx\"/>"  // no lcid: neither counted nor indexed
    u"<language lcid=\"1031\" code=\"de\"/>"
    u"<language lcid=\"1036\"/>"  // no code: cannot be selected
    u"<language lcid=\"2055\" code='q\"uote'/>"
    u"<language lcid=\"seven\" code=\"sv\"/>"
    u"</languages></general>"
    u"<ToolkitMessages>"
    u"<Message id=\"6002\"><locale code=\"en\">Release DTM</locale><locale code=\"de\">DTM freigeben</locale>"
    u"<locale code='q\"uote'>quoted</locale></Message>"
    u"<Message id=\"2002\"><locale code=\"en\">There are invalid parameters</locale></Message>"
    u"</ToolkitMessages></localization>";

std::u16string FixtureFile(const std::string& name)
{
    return Utf8ToWide(std::string(K7140_FIXTURE_DIR) + "/translation/" + name + "/K7140PA_Translation.xml");
}

struct Loaded {
    explicit Loaded(std::u16string_view text)
    {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(document.LoadTranslationDocument(ScopedBstr(text).Get(), &loaded, Sink()), S_OK);
        EXPECT_EQ(loaded, VARIANT_TRUE);
    }
    XmlReportSink Sink()
    {
        return [this](std::string_view text) { reports.push_back(AnsiToWide(text)); };
    }
    // The text of path's locale for the current language, or "<S_FALSE>" and the like.
    std::u16string Text(const char16_t* path)
    {
        const ScopedBstr preset(u"default");
        BSTR raw = preset.Get();
        VARIANT_BOOL found = VARIANT_TRUE;
        const HRESULT hr = document.GetLocaleText(ScopedBstr(path).Get(), &raw, &found);
        EXPECT_EQ(found == VARIANT_TRUE, hr == S_OK);
        if (hr != S_OK) {
            EXPECT_EQ(raw, preset.Get());  // written only when found
        }
        ScopedBstr text;
        text.Reset(raw == preset.Get() ? nullptr : raw);
        return hr == S_OK ? std::u16string(text.View()) : hr == S_FALSE ? u"<S_FALSE>" : u"<failed>";
    }

    TranslationDocument document;
    std::vector<std::u16string> reports;
};

constexpr char16_t kRelease[] = u"localization/ToolkitMessages/Message[@id=\"6002\"]";

TEST(TranslationDocument, LooksUpTheLocaleOfTheCurrentLanguage)
{
    Loaded file(kLanguagesAndTexts);
    EXPECT_EQ(file.Text(kRelease), u"<S_FALSE>");  // no language selected yet: no lookup
    VARIANT_BOOL set = VARIANT_FALSE;
    ASSERT_EQ(file.document.SetLanguage(1033, &set), S_OK);
    EXPECT_EQ(file.Text(kRelease), u"Release DTM");
    ASSERT_EQ(file.document.SetLanguage(1031, &set), S_OK);
    EXPECT_EQ(file.Text(kRelease), u"DTM freigeben");
    EXPECT_EQ(file.Text(u"localization/ToolkitMessages/Message[@id=\"2002\"]"), u"<S_FALSE>");  // locale missing
    EXPECT_EQ(file.Text(u"localization/ToolkitMessages/Message[@id=\"9\"]"), u"<S_FALSE>");     // item missing
    // A code holding a quote still forms one string literal of the query.
    ASSERT_EQ(file.document.SetLanguage(2055, &set), S_OK);
    EXPECT_EQ(*file.document.LanguageCode(), u"q\"uote");
    EXPECT_EQ(file.Text(kRelease), u"quoted");

    ScopedBstr text;
    VARIANT_BOOL found = VARIANT_TRUE;
    const ScopedBstr path(kRelease);
    EXPECT_EQ(file.document.GetLocaleText(path.Get(), nullptr, &found), E_INVALIDARG);
    EXPECT_EQ(file.document.GetLocaleText(path.Get(), text.Receive(), nullptr), E_INVALIDARG);
    EXPECT_EQ(file.document.GetLocaleText(nullptr, text.Receive(), &found), E_INVALIDARG);
    EXPECT_EQ(found, VARIANT_FALSE);
    TranslationDocument empty;
    EXPECT_EQ(empty.GetLocaleText(path.Get(), text.Receive(), &found), E_FAIL);
}

TEST(TranslationDocument, CountsAndIndexesOnlyTheLanguagesWithAnLcid)
{
    Loaded file(kLanguagesAndTexts);
    LONG count = -1;
    ASSERT_EQ(file.document.GetLanguageCount(&count), S_OK);
    EXPECT_EQ(count, 5);
    struct Row {
        LONG index;
        HRESULT hr;
        ULONG lcid;
    };
    for (const Row row : {Row{0, S_OK, 1033}, Row{1, S_OK, 1031}, Row{2, S_OK, 1036}, Row{3, S_OK, 2055},
                          Row{4, E_FAIL, 0} /* "seven" */, Row{5, E_FAIL, 0}, Row{-1, E_FAIL, 0}}) {
        ULONG lcid = 0;
        EXPECT_EQ(file.document.GetLanguageLcid(row.index, &lcid), row.hr) << row.index;
        EXPECT_EQ(lcid, row.lcid) << row.index;
    }
    EXPECT_EQ(file.document.GetLanguageCount(nullptr), E_POINTER);
    EXPECT_EQ(file.document.GetLanguageLcid(0, nullptr), E_POINTER);

    TranslationDocument empty;
    ULONG lcid = 0;
    EXPECT_EQ(empty.GetLanguageCount(&count), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(empty.GetLanguageLcid(0, &lcid), S_FALSE);
}

TEST(TranslationDocument, SelectsOnlyAListedLanguageWithACode)
{
    Loaded file(kLanguagesAndTexts);
    struct Row {
        LONG lcid;
        HRESULT hr;
        const char16_t* code;  // current afterwards
    };
    for (const Row row : {Row{1031, S_OK, u"de"}, Row{1049, S_FALSE, u"de"}, Row{1036, S_FALSE, u"de"},
                          Row{-1, S_FALSE, u"de"}, Row{1033, S_OK, u"en"}}) {
        VARIANT_BOOL set = VARIANT_TRUE;
        EXPECT_EQ(file.document.SetLanguage(row.lcid, &set), row.hr) << row.lcid;
        EXPECT_EQ(set == VARIANT_TRUE, row.hr == S_OK) << row.lcid;
        EXPECT_EQ(*file.document.LanguageCode(), row.code) << row.lcid;
    }
    EXPECT_EQ(file.document.SetLanguage(1033, nullptr), E_POINTER);
    TranslationDocument empty;
    VARIANT_BOOL set = VARIANT_TRUE;
    EXPECT_EQ(empty.SetLanguage(1033, &set), E_FAIL);
    EXPECT_EQ(set, VARIANT_FALSE);
}

TEST(TranslationDocument, HasTranslationAsksForThePathItself)
{
    Loaded file(kLanguagesAndTexts);
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(file.document.HasTranslation(ScopedBstr(kRelease).Get(), &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(file.document.HasTranslation(ScopedBstr(u"localization/StringList").Get(), &found), S_FALSE);
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(file.document.HasTranslation(ScopedBstr(kRelease).Get(), nullptr), E_POINTER);
    EXPECT_EQ(file.document.HasTranslation(nullptr, &found), E_INVALIDARG);
    TranslationDocument empty;
    EXPECT_EQ(empty.HasTranslation(ScopedBstr(kRelease).Get(), &found), E_FAIL);
}

TEST(TranslationDocument, ABrokenLoadIsReportedOnceAndKeepsTheDocumentInUse)
{
    Loaded file(kLanguagesAndTexts);
    VARIANT_BOOL set = VARIANT_FALSE;
    file.document.SetLanguage(1031, &set);
    ScopedBstr broken;
    ASSERT_EQ(ReadAnsiTextFile(FixtureFile("not_well_formed"), &broken), S_OK);
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(file.document.LoadTranslationDocument(broken.Get(), &loaded, file.Sink()), E_FAIL);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    ASSERT_EQ(file.reports.size(), 1u);
    const std::u16string& report = file.reports[0];
    EXPECT_EQ(report.rfind(u"Invalid translation file:\r\nError 0x", 0), 0u) << WideToUtf8(report);
    EXPECT_NE(report.find(u"\nLine 6, Column "), std::u16string::npos) << WideToUtf8(report);
    EXPECT_NE(report.find(u"\n\n"), std::u16string::npos);
    EXPECT_EQ(file.Text(kRelease), u"DTM freigeben");

    EXPECT_EQ(file.document.LoadTranslationDocument(broken.Get(), nullptr, file.Sink()), E_POINTER);
}

// A file that declares a document type, with or without entities, is a broken file: nothing
// of it is read, and the texts loaded before stay.
TEST(TranslationDocument, ADocumentTypeDeclarationIsRefusedAndKeepsTheDocumentInUse)
{
    const std::u16string body(kLanguagesAndTexts);
    const std::u16string rows[] = {
        test::NestedEntityDocument(u"localization", 8, 10,
                                   std::u16string(body).replace(body.find(u"DTM freigeben"), 13, u"&e7;")),
        u"<!DOCTYPE localization>" + body,
    };
    for (const std::u16string& text : rows) {
        Loaded file(kLanguagesAndTexts);
        VARIANT_BOOL set = VARIANT_FALSE;
        file.document.SetLanguage(1031, &set);
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(file.document.LoadTranslationDocument(ScopedBstr(text).Get(), &loaded, file.Sink()), E_FAIL);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        ASSERT_EQ(file.reports.size(), 1u);
        EXPECT_NE(file.reports[0].find(u"DTD is prohibited."), std::u16string::npos) << WideToUtf8(file.reports[0]);
        EXPECT_EQ(file.Text(kRelease), u"DTM freigeben");
    }
}

TEST(TranslationFile, IsReadAsWindows1252WhateverItDeclares)
{
    ScopedBstr text;
    ASSERT_EQ(ReadAnsiTextFile(FixtureFile("declared_utf8"), &text), S_OK);
    Loaded file(text.View());
    VARIANT_BOOL set = VARIANT_FALSE;
    ASSERT_EQ(file.document.SetLanguage(1031, &set), S_OK);
    const char16_t* const entries = u"localization/DTM/EnumerationList/Enumeration[@id=\"877\"]/EnumerationEntry";
    EXPECT_EQ(file.Text((std::u16string(entries) + u"[@id=\"1001\"]").c_str()), u"\u00B0\u0043");
    EXPECT_EQ(file.Text((std::u16string(entries) + u"[@id=\"1244\"]").c_str()), u"\u00B5V");
    EXPECT_EQ(file.Text(u"localization/DTM/ParameterList/Parameter[@parId=\"877\"]/Name"),
              u"Einheit der Ausg\u00E4nge");

    // A file that is not there gives no text; nor does a folder.
    EXPECT_EQ(ReadAnsiTextFile(FixtureFile("missing"), &text), S_FALSE);
    EXPECT_EQ(ReadAnsiTextFile(Utf8ToWide(K7140_FIXTURE_DIR), &text), S_FALSE);
}

}  // namespace
}  // namespace k7140
