// The frame's check of the XML documents a DTM hands it: each document is loaded into a
// DOM document that validates on parse against one schema cache holding every schema file
// of the frame's schema folder, each under its namespace "x-schema:" plus the file name.
// A document whose elements name no schema is checked for being well-formed only, as the
// DOM does. The text the DOM writes for a loaded document must load again and be written
// the same, so that the frame can store and hand back what it was given.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/frame_paths.h"
#include "platform/com/com_ptr.h"
#include "platform/msxml/msxml.h"

namespace frame {

struct DocumentCheck {
    LONG code = 0;  // the parse error's code (or the failure of the frame's own objects); 0 when valid
    LONG line = 0;
    LONG column = 0;
    std::string reason;
    std::string rootNamespace;  // the namespace of the top-level element; empty when it names none

    bool Valid() const { return code == 0; }
    // Empty when valid, else the code, the position and the reason in one line.
    std::string ErrorText() const;
};

class DocumentChecker {
public:
    explicit DocumentChecker(std::string schemaFolder = SchemaDirectory());
    DocumentChecker(const DocumentChecker&) = delete;
    DocumentChecker& operator=(const DocumentChecker&) = delete;

    // Loads the text with validation. The schema cache is built once, by the first check on a
    // thread that has joined COM; a check on a thread outside COM fails with CO_E_NOTINITIALIZED.
    // loaded, when given, receives the document when it passed.
    DocumentCheck Check(std::u16string_view document, ComPtr<IXMLDOMDocument2>* loaded = nullptr);
    // The schema files of the folder that did not load into the cache, with their failure.
    std::vector<std::string> SchemaProblems();

private:
    HRESULT BuildCache();
    HRESULT NewValidatingDocument(ComPtr<IXMLDOMDocument2>* dom);
    // Whether the text the DOM writes for a loaded document loads again and is written the same.
    bool WrittenTextLoadsAgain(IXMLDOMDocument2* dom);

    std::string folder_;
    std::mutex lock_;
    ComPtr<IXMLDOMSchemaCollection> cache_;
    std::vector<std::string> problems_;
};

}  // namespace frame
