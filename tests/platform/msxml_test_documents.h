// What the DOM tests share: a new document, the text a node writes, and the values of a
// document's parse error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"

namespace msxml_test {

inline ComPtr<IXMLDOMDocument2> NewDocument()
{
    ComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(S_OK, MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())));
    return doc;
}

inline std::u16string Xml(IXMLDOMNode* node)
{
    ScopedBstr text;
    EXPECT_EQ(S_OK, node->get_xml(text.Receive()));
    return std::u16string(text.View());
}

struct ParseErrorValues {
    LONG code = 0, line = 0, linepos = 0;
    std::u16string reason;
};

inline ParseErrorValues ErrorOf(IXMLDOMDocument2* doc)
{
    ComPtr<IXMLDOMParseError> error;
    EXPECT_EQ(S_OK, doc->get_parseError(error.GetAddressOf()));
    ParseErrorValues values;
    ScopedBstr reason;
    error->get_errorCode(&values.code);
    error->get_line(&values.line);
    error->get_linepos(&values.linepos);
    error->get_reason(reason.Receive());
    values.reason = reason.View();
    return values;
}

}  // namespace msxml_test
