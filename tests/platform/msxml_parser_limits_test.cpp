// A document beyond what libxml2's parser takes fails the load as any text that is not
// well-formed does, and takes nothing of the text.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml_test_documents.h"

namespace {

// libxml2 joins a text after a reference to the text read before it: the joined text, not any
// piece of the input, goes over its 10 MB limit, and libxml2 reports that as memory that ran
// out and leaves the parse well-formed, with the text left out.
TEST(MsxmlParserLimits, ATextJoinedBeyondTheParsersLimitIsNotWellFormed)
{
    ComPtr<IXMLDOMDocument2> doc = msxml_test::LoadDocument(u"<before/>");
    const ScopedBstr text(u"<a>&amp;" + std::u16string(10'000'001, u'x') + u"</a>");
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(doc->loadXML(text.Get(), &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    const msxml_test::ParseErrorValues error = msxml_test::ErrorOf(doc.Get());
    EXPECT_EQ(error.code, XML_E_NOTWF_GENERIC);
    EXPECT_NE(error.reason, u"");
    // As after any load that failed: an empty document.
    EXPECT_EQ(msxml_test::Xml(doc.Get()), u"");
}

}  // namespace
