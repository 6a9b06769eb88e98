// The page catalogue held against the module's class table, its registration forms, its
// string table and the views' page lists.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interfaces/PageInterfaces.h"
#include "platform/automation/code_page.h"
#include "platform/automation/string_resources.h"
#include "platform/registry/ole_reg.h"
#include "resources/class_table.h"
#include "resources/page_catalogue.h"
#include "resources/registry_scripts.h"
#include "resources/string_table.h"
#include "support/registry_test_file.h"

namespace k7140 {
namespace {

std::string Narrow(std::u16string_view text)
{
    return WideToUtf8(std::u16string(text));
}

TEST(PageCatalogueTest, AgreesWithTheClassTableRowByRow)
{
    int pagesInClassTable = 0;
    for (const ClassTableRow& entry : ClassTable())
        if (std::u16string_view(entry.className).starts_with(u"Page_"))
            ++pagesInClassTable;
    EXPECT_EQ(50, pagesInClassTable);
    ASSERT_EQ(50u, PageCatalogue().size());

    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const ClassTableRow* entry = FindClassRow(page.clsid);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(std::u16string(page.className), entry->className);
        EXPECT_EQ(page.iid, entry->iid);
        EXPECT_EQ(PageInterfaceName(page), entry->interfaceName);
        EXPECT_EQ(page.scriptId, entry->scriptId);
        EXPECT_EQ(PageProgId(page), entry->progId);
        EXPECT_EQ(PageVersionIndependentProgId(page), VersionIndependentProgId(*entry));
        EXPECT_EQ(PageRegisteredClassName(page), ClassDescription(*entry));
        if (page.form == PageForm::Control) {
            EXPECT_EQ(RegistryForm::D, entry->form);
            EXPECT_EQ(page.scriptId - 1, entry->bitmapId);  // the toolbox bitmap precedes the script
        } else {
            EXPECT_EQ(RegistryForm::B, entry->form);
            EXPECT_EQ(0u, entry->bitmapId);
        }
    }
}

TEST(PageCatalogueTest, IdentitiesAndResourceIdsAreUnique)
{
    std::set<GUID> ids;
    std::set<std::u16string> progIds;
    std::set<UINT> resources;
    std::size_t resourceCount = 0;
    for (const PageCatalogueRow& page : PageCatalogue()) {
        ids.insert(page.clsid);
        ids.insert(page.iid);
        progIds.insert(PageProgId(page));
        progIds.insert(PageVersionIndependentProgId(page));
        for (UINT id : {page.scriptId, page.dialogId, page.titleId, page.helpFileId, page.docStringId})
            resources.insert(id);
        resourceCount += 5;
    }
    EXPECT_EQ(100u, ids.size());
    EXPECT_EQ(100u, progIds.size());
    EXPECT_EQ(resourceCount, resources.size());
}

TEST(PageCatalogueTest, EachViewListsItsPagesOnceInPropertyMapOrder)
{
    struct ViewCase {
        PageView view;
        std::size_t pages;
    };
    for (const ViewCase& c : {ViewCase{PageView::IconView, 11}, ViewCase{PageView::Parametrization, 37}}) {
        const std::vector<const PageCatalogueRow*> pages = ViewPages(c.view);
        ASSERT_EQ(c.pages, pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(static_cast<int>(i), pages[i]->viewIndex) << Narrow(pages[i]->className);
        }
    }
    EXPECT_TRUE(ViewPages(PageView::None).empty());
    for (const char16_t* unlisted : {u"Page_IV_Certification", u"Page_process_yt2"}) {
        const PageCatalogueRow* page = FindPageByName(unlisted);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(PageView::None, page->view);
        EXPECT_EQ(-1, page->viewIndex);
    }
    // The information pages are the IconView's, the dialog pages the Parametrization view's.
    for (const PageCatalogueRow& page : PageCatalogue()) {
        const bool information = std::u16string_view(page.className).starts_with(u"Page_IV_");
        EXPECT_EQ(information, page.group == PageGroup::Information) << Narrow(page.className);
        if (page.view != PageView::None) {
            EXPECT_EQ(information ? PageView::IconView : PageView::Parametrization, page.view);
        }
    }
}

TEST(PageCatalogueTest, InterfacesDeclaredForThePagesCarryTheCataloguedIds)
{
    struct Row {
        const char16_t* className;
        IID iid;
    };
    const Row rows[] = {
        {u"Page_alarm_lim_1", IID_IPage_alarm_lim_1},
        {u"Page_diagnosis_func1_block", IID_IPage_diagnosis_func1_block},
        {u"Page_IV_Certification", IID_IPage_IV_Certification},
        {u"Page_process_yt2", IID_IPage_process_yt2},
        {u"Page_write_locking", IID_IPage_write_locking},
    };
    for (const Row& row : rows) {
        const PageCatalogueRow* page = FindPageByName(row.className);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(row.iid, page->iid);
    }
}

// The text of a string resource of the module's table.
std::u16string ModuleString(UINT id)
{
    const WCHAR* text = nullptr;
    const int length = LoadStringW(ModuleResources(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string(u"<none>");
}

TEST(PageCatalogueTest, ModuleStringsHoldTitlesAndTheHelpPlaceholdersOfEachForm)
{
    struct StringCase {
        UINT id;
        const char16_t* text;
    };
    const StringCase cases[] = {
        {511, u"View\\Alarm Status\\Analog Input 1 Alarm Limits"},
        {512, u"PAGE_ALARM_LIM_1 Help"},
        {513, u"PAGE_ALARM_LIM_1 DocString"},
        {592, u"PAGE_DIAGNOSIS_FUNC1_BLOCK Help"},
        {547, u"Help File Name"},  // Page_alarm_state_1, registered in plain form
        {548, u"Your Help String"},
        {477, u"&Title"},
        {270, u"Refrence Junction"},
        {159, u"Custom RTD Polynomal"},
        {581, u"View\\Device Status\\Custom Lineraization Block"},
        {301, u"Device\\Device Mode\\Custom Linerization Block Mode"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(c.text, ModuleString(c.id)) << c.id;
    }
    EXPECT_EQ(150u + 3u, ModuleStringTable().size());  // three per page, the three user messages
}

TEST(PageCatalogueTest, RegisteredUserTypesReadBackInTheirForm)
{
    ScopedRegistryFile file;
    const std::u16string module = u"/usr/lib/k7140/libnorvel_k7140.so";
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const ClassTableRow* entry = FindClassRow(page.clsid);
        ASSERT_NE(nullptr, entry);
        ASSERT_EQ(S_OK, UpdateClassRegistry(*entry, module, true));
        LPOLESTR userType = nullptr;
        ASSERT_EQ(S_OK, OleRegGetUserType(page.clsid, USERCLASSTYPE_FULL, &userType));
        const std::u16string name(userType);
        CoTaskMemFree(userType);
        EXPECT_EQ(std::u16string(page.className) + (page.form == PageForm::Control ? u" Ctrl" : u" Class"), name);
        EXPECT_EQ(S_OK, UpdateClassRegistry(*entry, module, false));
    }
}

}  // namespace
}  // namespace k7140
