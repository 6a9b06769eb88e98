// Every page class of the built module made by its class id and both ProgIDs, opened on the
// real DTM as a view opens it.
#include "pages/page_dtm_fixture.h"

#include "interfaces/IHostedPage.h"
#include "platform/com/class_creation.h"
#include "resources/page_dialogs.h"

namespace k7140::test {
namespace {

std::string Narrow(std::u16string_view text)
{
    return WideToUtf8(std::u16string(text));
}

TEST_F(PageDtmTest, EveryClassIsMadeByItsClassIdAndProgIdsAndOpensOnTheDtm)
{
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        for (const std::u16string& progId : {PageProgId(page), PageVersionIndependentProgId(page)}) {
            CLSID clsid{};
            EXPECT_EQ(S_OK, CLSIDFromProgID(progId.c_str(), &clsid)) << Narrow(progId);
            EXPECT_EQ(page.clsid, clsid);
        }
        ASSERT_EQ(S_OK, Open(page.className));
        EXPECT_EQ(std::u16string(page.title), Page().Title());
        EXPECT_EQ(DialogTemplateSize(*FindPageDialog(page.dialogId)).cx, Page().Size().cx);
        EXPECT_EQ(DialogTemplateSize(*FindPageDialog(page.dialogId)).cy, Page().Size().cy);
        const bool hosted = page.group == PageGroup::Information || std::u16string_view(page.className) == u"Page_process_yt";
        EXPECT_EQ(hosted, static_cast<bool>(Page().As<IHostedPage>()));

        // Host command 16: the parameter ids of the rows in map order.
        const ScopedVariant ids = Command(16);
        ASSERT_EQ(VT_ARRAY | VT_UI4, ids.type());
        LONG upper = -2;
        SafeArrayGetUBound(ids.Get().parray, 1, &upper);
        EXPECT_EQ(page.rows - 1, upper);
        Close();
    }
}

}  // namespace
}  // namespace k7140::test
