// The frame's schema folder and a handler that loads documents validated against it, as the
// DTM's own XML handler does.
#pragma once

#include <memory>
#include <string>

#include "platform/com/com_init.h"
#include "xml/fdt_xml_handler.h"

namespace k7140::test {

inline std::u16string SchemaFolder()
{
    const std::string narrow = K7140_SCHEMA_DIR;
    return std::u16string(narrow.begin(), narrow.end());
}

// The calling thread in its apartment for one scope; declared before anything of COM it uses.
struct Apartment {
    Apartment() { CoInitialize(nullptr); }
    ~Apartment() { CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

inline std::unique_ptr<FdtXmlHandlerImpl> SchemaHandler()
{
    auto handler = std::make_unique<FdtXmlHandlerImpl>();
    ScopedBstr folder(SchemaFolder());
    handler->InitializeSchemaCache(folder.Get(), kDtmSchemaList);
    return handler;
}

// The document, validated; null when it does not load.
inline ComPtr<IXMLDOMDocument2> LoadValidated(FdtXmlHandlerImpl& handler, const std::u16string& text)
{
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ScopedBstr xml(text);
    if (FAILED(handler.LoadXMLDocument(xml.Get(), document.GetAddressOf(), &loaded)) || loaded != VARIANT_TRUE)
        return nullptr;
    return document;
}

}  // namespace k7140::test
