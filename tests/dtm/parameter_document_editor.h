// A parameter document loaded into a plain DOM, to read and edit as a frame does before it
// gives the document back through IDtmParameter::SetParameters.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "platform/msxml/msxml.h"

namespace k7140::test {

inline constexpr char16_t kVariables[] = u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable";

// A parameter document loaded into a plain DOM, to read and edit as a frame does.
class Document {
public:
    explicit Document(const std::u16string& text)
    {
        EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(dom_.GetAddressOf())));
        ScopedBstr xml(text);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(S_OK, dom_->loadXML(xml.Get(), &loaded));
    }
    ComPtr<IXMLDOMNode> Node(const std::u16string& query)
    {
        ComPtr<IXMLDOMNode> node;
        ScopedBstr q(query);
        dom_->selectSingleNode(q.Get(), node.GetAddressOf());
        return node;
    }
    std::u16string Text(const std::u16string& query)
    {
        auto node = Node(query);
        ScopedBstr text;
        if (!node || FAILED(node->get_text(text.Receive())))
            return u"(none)";
        return std::u16string(text.View());
    }
    LONG Count(const std::u16string& query)
    {
        ComPtr<IXMLDOMNodeList> list;
        ScopedBstr q(query);
        LONG length = -1;
        if (SUCCEEDED(dom_->selectNodes(q.Get(), list.GetAddressOf())))
            list->get_length(&length);
        return length;
    }
    static std::u16string Variable(const std::u16string& name) { return std::u16string(kVariables) + u"[@name = '" + name + u"']"; }
    std::u16string Display(const std::u16string& name) { return Text(Variable(name) + u"/fdt:Value/fdt:Display/@string"); }
    void SetDisplay(const std::u16string& name, const std::u16string& text)
    {
        auto attribute = Node(Variable(name) + u"/fdt:Value/fdt:Display/@string");
        ASSERT_TRUE(attribute);
        ASSERT_EQ(S_OK, attribute->put_nodeValue(ScopedVariant(text)));
    }
    void Remove(const std::u16string& query)
    {
        auto node = Node(query);
        ASSERT_TRUE(node);
        ComPtr<IXMLDOMNode> parent, removed;
        DOMNodeType type = NODE_INVALID;
        node->get_nodeType(&type);
        if (type == NODE_ATTRIBUTE) {
            auto owner = Node(query.substr(0, query.rfind(u"/@")));
            ComPtr<IXMLDOMElement> element;
            ASSERT_EQ(S_OK, owner->QueryInterface(IID_PPV_ARGS(element.GetAddressOf())));
            ScopedBstr name(query.substr(query.rfind(u"/@") + 2));
            ASSERT_EQ(S_OK, element->removeAttribute(name.Get()));
            return;
        }
        node->get_parentNode(parent.GetAddressOf());
        ASSERT_EQ(S_OK, parent->removeChild(node.Get(), removed.GetAddressOf()));
    }
    // Adds a copy of a variable under the top group, renamed and with another display text,
    // before the first variable or at the end.
    void AddVariable(const std::u16string& like, const std::u16string& name, const std::u16string& display, bool first)
    {
        ComPtr<IXMLDOMNode> copy, added;
        ASSERT_EQ(S_OK, Node(Variable(like))->cloneNode(VARIANT_TRUE, copy.GetAddressOf()));
        ComPtr<IXMLDOMElement> element;
        ASSERT_EQ(S_OK, copy->QueryInterface(IID_PPV_ARGS(element.GetAddressOf())));
        ScopedBstr attribute(u"name");
        ASSERT_EQ(S_OK, element->setAttribute(attribute.Get(), ScopedVariant(name)));
        auto group = Node(u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables");
        ScopedVariant before;
        if (first)
            before.Set(static_cast<IUnknown*>(Node(kVariables).Get()));
        ASSERT_EQ(S_OK, group->insertBefore(copy.Get(), before, added.GetAddressOf()));
        ScopedBstr query(u"fdt:Value/fdt:Display/@string");
        ComPtr<IXMLDOMNode> string;
        added->selectSingleNode(query.Get(), string.GetAddressOf());
        ASSERT_EQ(S_OK, string->put_nodeValue(ScopedVariant(display)));
    }
    std::u16string Xml()
    {
        ScopedBstr text;
        EXPECT_EQ(S_OK, dom_->get_xml(text.Receive()));
        return std::u16string(text.View());
    }

private:
    ComPtr<IXMLDOMDocument2> dom_;
};

}  // namespace k7140::test
