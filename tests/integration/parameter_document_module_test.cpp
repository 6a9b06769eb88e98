// The FDT parameter document of the built module, as the stand-in frame reads it, checks it
// against its schema folder and gives it back.
#include <gtest/gtest.h>

#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace {

LONG CountVariables(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument2> dom;
    EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(dom.GetAddressOf())));
    ScopedBstr xml(text), query(u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dom->loadXML(xml.Get(), &loaded));
    ComPtr<IXMLDOMNodeList> list;
    LONG length = -1;
    if (SUCCEEDED(dom->selectNodes(query.Get(), list.GetAddressOf())))
        list->get_length(&length);
    return length;
}

TEST(ParameterDocumentOfTheModule, ValidAnswerTakenBackUnchanged)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());

    std::u16string document;
    ASSERT_EQ(S_OK, dtm.GetParameters(&document));
    EXPECT_EQ(486, CountVariables(document));
    const auto checked = dtm.Log()->CallsOf("GetParameters");
    ASSERT_EQ(1u, checked.size());
    EXPECT_TRUE(checked[0].carriesDocument);
    EXPECT_EQ("", checked[0].documentError);
    EXPECT_EQ("x-schema:DTMParameterSchema.xml", checked[0].documentSchema);

    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dtm.SetParameters(document, &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    ASSERT_TRUE(k7140::test::WorkerToldAll(dtm.Dtm(), *dtm.Log()));  // an error message would have come
    EXPECT_TRUE(dtm.Log()->CallsOf("OnErrorMessage").empty());
    EXPECT_EQ(1u, dtm.Log()->CallsOf("UnlockDataSet").size());

    std::u16string again;
    ASSERT_EQ(S_OK, dtm.GetParameters(&again));
    EXPECT_EQ(document, again);
}

}  // namespace
