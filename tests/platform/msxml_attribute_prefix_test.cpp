// An attribute placed on an element where its prefix stands for another namespace keeps its
// own namespace under its prefix with a number, whatever the prefix's length.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml_test_documents.h"

namespace {

using msxml_test::CreateNode;
using msxml_test::DocumentElement;
using msxml_test::LoadDocument;
using msxml_test::Xml;

TEST(MsxmlAttributePrefix, AnAttributeWhosePrefixIsTakenThereGetsItWithANumber)
{
    // Around the length that a name built in place holds, and far beyond it.
    for (const std::size_t length : {1u, 59u, 60u, 61u, 300u}) {
        const std::u16string prefix(length, u'p');
        ComPtr<IXMLDOMDocument2> doc = LoadDocument(u"<a xmlns:" + prefix + u"=\"urn:b\"/>");
        ComPtr<IXMLDOMNode> attribute = CreateNode(doc.Get(), NODE_ATTRIBUTE, prefix + u":at", u"urn:a");
        ASSERT_TRUE(attribute);
        ComPtr<IXMLDOMNamedNodeMap> attributes;
        ASSERT_EQ(DocumentElement(doc.Get())->get_attributes(attributes.GetAddressOf()), S_OK);
        ASSERT_EQ(attributes->setNamedItem(attribute.Get(), nullptr), S_OK) << length;
        EXPECT_EQ(Xml(doc.Get()), u"<a xmlns:" + prefix + u"=\"urn:b\" xmlns:" + prefix + u"1=\"urn:a\" " + prefix +
                                      u"1:at=\"\"/>\r\n")
            << length;
        EXPECT_EQ(msxml_test::NamespaceUri(attribute.Get()), u"urn:a") << length;
    }
}

}  // namespace
