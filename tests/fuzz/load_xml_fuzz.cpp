// loadXML of a document from outside (UTF-8 text), once into a plain DOM document and once
// into one that validates against the schema cache of the frame's schema folder. Every node
// of a loaded document answers every property, and the text the DOM writes loads again and
// is written the same.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

using namespace k7140::fuzz;

namespace {

ComPtr<IXMLDOMSchemaCollection> FrameSchemas()
{
    static ComPtr<IXMLDOMSchemaCollection> cache = [] {
        ComPtr<IXMLDOMSchemaCollection> made;
        Require(MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(made.GetAddressOf())) == S_OK,
                "a schema cache can be made");
        for (const auto& entry : std::filesystem::directory_iterator(K7140_SCHEMA_DIR)) {
            if (entry.path().extension() != ".xml")
                continue;
            const ScopedBstr uri(u"x-schema:" + Utf8ToWide(entry.path().filename().string()));
            const ScopedVariant location(Utf8ToWide(entry.path().string()));
            Require(made->add(uri.Get(), location.Get()) == S_OK, "every schema of the frame's folder loads");
        }
        return made;
    }();
    return cache;
}

ComPtr<IXMLDOMDocument2> NewDocument(bool validating)
{
    ComPtr<IXMLDOMDocument2> doc;
    Require(MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())) == S_OK, "a document can be made");
    if (validating) {
        ScopedVariant schemas;
        schemas.Set(static_cast<IUnknown*>(FrameSchemas().Get()));
        Require(doc->putref_schemas(schemas.Get()) == S_OK, "the document takes the schema cache");
    }
    return doc;
}

// Asks a node for everything a reader of the DOM may ask it.
void Ask(IXMLDOMNode* node)
{
    ScopedBstr name, text, xml, uri, prefix, baseName;
    ScopedVariant value, typed, dataType;
    DOMNodeType type = NODE_INVALID;
    Require(SUCCEEDED(node->get_nodeName(name.Receive())), "nodeName");
    Require(SUCCEEDED(node->get_nodeType(&type)), "nodeType");
    Require(SUCCEEDED(node->get_nodeValue(value.Receive())), "nodeValue");
    Require(SUCCEEDED(node->get_text(text.Receive())), "text");
    Require(SUCCEEDED(node->get_xml(xml.Receive())), "xml");
    Require(SUCCEEDED(node->get_namespaceURI(uri.Receive())), "namespaceURI");
    Require(SUCCEEDED(node->get_prefix(prefix.Receive())), "prefix");
    Require(SUCCEEDED(node->get_baseName(baseName.Receive())), "baseName");
    node->get_nodeTypedValue(typed.Receive());  // a value that breaks its data type fails here
    Require(SUCCEEDED(node->get_dataType(dataType.Receive())), "dataType");
}

// Every node of the document in document order, attributes included, without recursion.
void Walk(IXMLDOMDocument2* doc)
{
    ComPtr<IXMLDOMNode> node;
    doc->get_firstChild(node.GetAddressOf());
    while (node) {
        Ask(node.Get());
        ComPtr<IXMLDOMNamedNodeMap> attributes;
        if (node->get_attributes(attributes.GetAddressOf()) == S_OK && attributes) {
            LONG count = 0;
            attributes->get_length(&count);
            for (LONG i = 0; i < count; ++i) {
                ComPtr<IXMLDOMNode> attribute;
                Require(attributes->get_item(i, attribute.GetAddressOf()) == S_OK, "an attribute by index");
                Ask(attribute.Get());
            }
        }
        ComPtr<IXMLDOMNode> next;
        if (node->get_firstChild(next.GetAddressOf()) == S_OK) {
            node = std::move(next);
            continue;
        }
        while (node && node->get_nextSibling(next.GetAddressOf()) != S_OK) {
            ComPtr<IXMLDOMNode> parent;
            node->get_parentNode(parent.GetAddressOf());
            DOMNodeType type = NODE_INVALID;
            if (parent)
                parent->get_nodeType(&type);
            node = type == NODE_DOCUMENT ? nullptr : std::move(parent);
        }
        if (node)
            node = std::move(next);
    }
}

void LoadAndWriteAgain(const ScopedBstr& text, bool validating)
{
    const ComPtr<IXMLDOMDocument2> doc = NewDocument(validating);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    doc->loadXML(text.Get(), &loaded);
    if (loaded != VARIANT_TRUE) {
        ComPtr<IXMLDOMParseError> error;
        LONG code = 0;
        Require(doc->get_parseError(error.GetAddressOf()) == S_OK && error->get_errorCode(&code) == S_OK && code != 0,
                "a document that does not load has a parse error");
        return;
    }
    Walk(doc.Get());
    ScopedBstr written;
    Require(doc->get_xml(written.Receive()) == S_OK, "a loaded document is written");
    const ComPtr<IXMLDOMDocument2> again = NewDocument(validating);
    Require(again->loadXML(written.Get(), &loaded) == S_OK && loaded == VARIANT_TRUE, "what the DOM writes loads again");
    ScopedBstr rewritten;
    Require(again->get_xml(rewritten.Receive()) == S_OK && rewritten.View() == written.View(),
            "what the DOM writes is written the same after loading it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ScopedBstr text(Utf8Text(data, size));
    LoadAndWriteAgain(text, false);
    LoadAndWriteAgain(text, true);
    return 0;
}
