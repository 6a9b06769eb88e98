// The XML handler of the DTM object, the views and the pages: the folder of the FDT
// schema files, one schema cache filled with the schemas the owner needs, loading of
// XML text validated against them (adding the schemas a document names but the cache
// lacks), and readable parse errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

// The owner's diagnostic sink; receives one finished text (never a format).
using XmlReportSink = std::function<void(std::string_view text)>;

// Schema lists, in the order they are added; each ends at an empty name.
extern const OLECHAR* const kDtmSchemaList[];
extern const OLECHAR* const kUserInterfaceSchemaList[];

// The schema file names a parse-error reason names: each ".xml" with the characters
// before it back to a blank, quote, path separator or one of * : < > ? | (never a path),
// at most kMaxSchemaFileName characters in all (a longer one names no file and is skipped).
inline constexpr std::size_t kMaxSchemaFileName = 255;
// The next such name from *at on (which it moves past the name); false when none is left.
bool NextSchemaName(std::u16string_view reason, std::size_t* at, std::u16string_view* name);
std::vector<std::u16string> SchemaNamesInReason(std::u16string_view reason);

class FdtXmlHandlerImpl {
public:
    explicit FdtXmlHandlerImpl(XmlReportSink sink = {});
    FdtXmlHandlerImpl(const FdtXmlHandlerImpl&) = delete;
    FdtXmlHandlerImpl& operator=(const FdtXmlHandlerImpl&) = delete;

    // Keeps a copy of folder, creates the cache when there is none and adds every schema
    // of list (a schema that cannot be added is reported and skipped).
    HRESULT InitializeSchemaCache(BSTR folder, const OLECHAR* const* list);
    // Adds one schema file from the schema folder, else from the registry's fallback
    // folder. S_OK when added, S_FALSE when not (also without a cache).
    HRESULT AddSchema(BSTR fileName, bool* added);
    // Parses text into a new document validated against the cache. On success *document
    // holds it (what it held before is released) and *loaded is VARIANT_TRUE. A text that
    // does not load answers S_OK or S_FALSE with *loaded VARIANT_FALSE.
    HRESULT LoadXMLDocument(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded);
    // After a failed load: adds the schemas the parse error names; *retry is VARIANT_TRUE
    // when one of them was not in the cache before.
    HRESULT ResolveMissingSchema(IXMLDOMDocument2* document, VARIANT_BOOL* retry);
    // The text of the document's parse error; a text already in *text is freed.
    HRESULT GetParseError(IXMLDOMDocument2* document, BSTR* text);
    // Formats the parse error into 512 bytes and reports it when reporting is on.
    HRESULT ParseError(IXMLDOMDocument2* document);

    void SetReportParseErrors(bool report) { reportParseErrors_ = report; }
    bool ReportParseErrors() const { return reportParseErrors_; }
    BSTR SchemaFolder() const { return folder_.Get(); }
    // Replaces the folder schemas are read from (a copy is kept).
    void SetSchemaFolder(BSTR folder)
    {
        folder_.Reset(folder == nullptr ? nullptr : SysAllocStringLen(folder, SysStringLen(folder)));
    }
    IXMLDOMSchemaCollection* SchemaCache() const { return cache_.Get(); }
    // Changes whenever the handler creates its cache or adds a schema to it (an added schema
    // replaces one of the same namespace): a document that validated against the cache
    // validates again, the same, while this stays.
    ULONG SchemaGeneration() const { return schemaGeneration_; }

private:
    // The folder schemas are read from: the stored one, else the registry's fallback.
    bool SchemaFolderFor(bool useStored, std::u16string* folder) const;
    HRESULT AddFromFolder(std::u16string_view folder, std::u16string_view fileName);
    bool CacheHolds(std::u16string_view namespaceUri) const;
    void Report(const char* format, ...) const;

    XmlReportSink sink_;
    ScopedBstr folder_;
    ComPtr<IXMLDOMSchemaCollection> cache_;
    bool reportParseErrors_ = true;
    ULONG schemaGeneration_ = 0;
};

}  // namespace k7140
