// Translating a page from a small translation file through the DTM's translation source: the
// controls of the name table by id or by name, the page title, enumeration lists in the new
// language, bitmaps from the translation folder, and a class that is not registered.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "page_fixture.h"
#include "platform/registry/registry_text.h"
#include "platform/ui/gdi.h"
#include "xml/module_folders.h"

namespace k7140::test {
namespace {

const std::u16string kTranslation =
    u"<?xml version=\"1.0\"?><localization>"
    u"<general><languages><language lcid=\"1033\" code=\"en\"/><language lcid=\"1031\" code=\"de\"/></languages></general>"
    u"<ActiveXList><ActiveX classname=\"Page_test_dialog Ctrl\">"
    u"<Title><locale code=\"de\">Test\\Dialogseite</locale></Title>"
    u"<HelpFile><locale code=\"de\">hilfe.chm</locale></HelpFile>"
    u"<Control resId=\"1002\"><Text><locale code=\"de\">Zahl</locale></Text>"
    u"<Tooltip><locale code=\"de\">Die Zahl</locale></Tooltip></Control>"
    u"<Control name=\"IDC_STATIC_PAGE_TEST_DIALOG_NUMBER\"><Text><locale code=\"de\">Nummer</locale></Text></Control>"
    u"<Control name=\"IDC_STATIC_PAGE_TEST_DIALOG_CHOICE\"><Text><locale code=\"de\">Auswahl</locale></Text></Control>"
    u"<Control resId=\"1052\"><Text><locale code=\"de\">"
    u"localization/ActiveXList/ActiveX[@classname=\"Page_test_dialog Ctrl\"]/Control[@resId = \"1052\"]"
    u"</locale></Text></Control>"
    u"<Control name=\"IDC_STATIC_PAGE_TEST_DIALOG_LOGO\"><Text><locale code=\"de\">logo.bmp</locale></Text></Control>"
    u"<Control name=\"IDC_STATIC_HINT\"><Text><locale code=\"de\">Hinweis</locale></Text>"
    u"<Tooltip><locale code=\"de\">Kein Fenster</locale></Tooltip></Control>"
    u"<Control name=\"EVIL\"><Text><locale code=\"de\">..\\logo.bmp</locale></Text></Control>"
    u"<Control name=\"SLASH\"><Text><locale code=\"de\">sub/logo.bmp</locale></Text></Control>"
    u"<Control name=\"MISSING\"><Text><locale code=\"de\">gone.bmp</locale></Text></Control>"
    u"</ActiveX></ActiveXList></localization>";

// A bitmap file of 2 x 2 pixels, 24 bits.
void WriteBitmap(const std::string& path)
{
    const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                      2,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0,   0,   0,  0, 0, 0, 0,  0, 0, 0};
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(header), sizeof(header));
    const char pixels[16] = {};
    file.write(pixels, sizeof(pixels));
}

class PageTranslation : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        folder_ = ::testing::TempDir() + "k7140-translation-" + std::to_string(::getpid()) + "/";
        ::mkdir(folder_.c_str(), 0700);
        WriteBitmap(folder_ + "logo.bmp");
        RegWriteText(HKEY_LOCAL_MACHINE, kFilesKey, kTranslationPathValue,
                     std::u16string(folder_.begin(), folder_.end()));
        ASSERT_TRUE(fake->LoadTranslation(kTranslation, 1031));
    }
    void TearDown() override
    {
        std::remove((folder_ + "logo.bmp").c_str());
        ::rmdir(folder_.c_str());
        PageTest::TearDown();
    }
    HRESULT TranslateControl(int id, const std::u16string& name)
    {
        ScopedBstr key(u"localization/ActiveXList/ActiveX[@classname=\"Page_test_dialog Ctrl\"]/Control[@name = \"" +
                       name + u"\"]");
        return Dialog().TranslateControl(id, key.Get());
    }

    std::string folder_;
};

// The control nodes: the one by id before the one by name; a label without either keeps
// its text; a text that is its own path is not taken; tooltips from the file; a control the
// dialog lacks gets none. The last entries have no node: S_FALSE.
TEST_F(PageTranslation, ControlsByIdThenByName)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));  // the attach translates
    EXPECT_EQ("Zahl", TextOf(Item(kNumberLabel)));
    EXPECT_EQ("Auswahl", TextOf(Item(kChoiceLabel)));
    EXPECT_EQ("C&ount", TextOf(Item(kCountLabel)));
    EXPECT_EQ("&Bytes", TextOf(Item(kBytesLabel)));
    EXPECT_NE(nullptr, Dialog().FindTooltipWindow(Item(kNumberLabel)));
    EXPECT_EQ(nullptr, Dialog().FindTooltipWindow(nullptr));  // the hint is not in the dialog
    EXPECT_NE(nullptr, reinterpret_cast<HANDLE>(SendMessageW(Item(kLogoStatic), STM_GETIMAGE, IMAGE_BITMAP, 0)));
    EXPECT_EQ(S_FALSE, Dialog().Translate(1031));
}

// The page title and help file in the current language, once the page has its DTM.
TEST_F(PageTranslation, PageTitleTranslated)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    ASSERT_EQ(S_OK, driver->GetPageInfo());
    EXPECT_EQ(u"Test\\Dialogseite", driver->Title());
    EXPECT_EQ(u"hilfe.chm", driver->HelpFile());
    Close();
    fake->LoadTranslation(kTranslation, 1033);  // English: no title in the file
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    ASSERT_EQ(S_OK, driver->GetPageInfo());
    EXPECT_EQ(u"Test\\Dialog Page", driver->Title());
}

// A new language's enumeration texts fill the lists again; the chosen value stays.
TEST_F(PageTranslation, LanguageChangeKeepsTheChosenValue)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    ASSERT_EQ(1, SendMessageW(Item(kChoiceCombo), CB_GETCURSEL, 0, 0));
    SendMessageW(Item(kChoiceCombo), CB_SETCURSEL, 2, 0);  // the user chose, not yet applied
    fake->SetEnumeration(kChoiceId, 1, {u"0;Aus", u"1;Automatik", u"2;Hand"});
    ScopedVariant code(ULONG{9984});
    ScopedVariant language(LONG{1031});
    EXPECT_EQ(S_OK, driver->As<IPageFramework>()->HostNotify(code.Get(), language.Get()));
    char16_t text[32] = {};
    SendMessageW(Item(kChoiceCombo), CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(u"Hand", std::u16string(text));
    EXPECT_EQ(2, SendMessageW(Item(kChoiceCombo), CB_GETCURSEL, 0, 0));
}

// A bitmap comes from the translation folder by a plain file name only.
TEST_F(PageTranslation, BitmapsOnlyFromTheTranslationFolder)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    SendMessageW(Item(kLogoStatic), STM_SETIMAGE, IMAGE_BITMAP, 0);
    EXPECT_EQ(E_FAIL, TranslateControl(kLogoStatic, u"EVIL"));
    EXPECT_EQ(E_FAIL, TranslateControl(kLogoStatic, u"SLASH"));
    EXPECT_EQ(E_FAIL, TranslateControl(kLogoStatic, u"MISSING"));
    EXPECT_EQ(nullptr, reinterpret_cast<HANDLE>(SendMessageW(Item(kLogoStatic), STM_GETIMAGE, IMAGE_BITMAP, 0)));
    EXPECT_EQ(S_OK, TranslateControl(kLogoStatic, u"IDC_STATIC_PAGE_TEST_DIALOG_LOGO"));
    EXPECT_NE(nullptr, reinterpret_cast<HANDLE>(SendMessageW(Item(kLogoStatic), STM_GETIMAGE, IMAGE_BITMAP, 0)));
}

// A page whose class is not registered answers the registry's failure and keeps its control
// texts; the description tooltips were set before.
TEST_F(PageTranslation, UnregisteredClassAnswersTheRegistrysFailure)
{
    fake->Parameter(301).description = u"First";
    ASSERT_EQ(S_OK, Open(CLSID_TestEmbeddedPage));
    auto& page = PageObject<TestEmbeddedPage>();
    EXPECT_EQ(REGDB_E_CLASSNOTREG, page.Translate(1031));
    EXPECT_NE(nullptr, page.FindTooltipWindow(Item(kFirstControl)));
    // Its embedded controls were translated with the page's language, once per run of rows.
    std::vector<std::string> translated;
    for (const std::string& call : RecordingLog().calls) {
        if (call.find("Translate") != std::string::npos)
            translated.push_back(call);
    }
    EXPECT_EQ(std::vector<std::string>({"c1 Translate 1033", "c2 Translate 1033"}), translated);
}

}  // namespace
}  // namespace k7140::test
