#include "lib/document_checker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"

namespace frame {
namespace {

constexpr char16_t kSchemaNamespacePrefix[] = u"x-schema:";

std::string HexCode(LONG code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(code));
    return text;
}

DocumentCheck Failure(HRESULT hr, std::string reason)
{
    DocumentCheck check;
    check.code = hr;
    check.reason = std::move(reason);
    return check;
}

// The schema files of the folder, in name order so that every run builds the same cache.
std::vector<std::filesystem::path> SchemaFiles(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string DocumentCheck::ErrorText() const
{
    if (Valid())
        return {};
    std::string text = HexCode(code);
    if (line > 0)
        text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    std::string shown = reason;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' '))
        shown.pop_back();
    return text + ": " + shown;
}

DocumentChecker::DocumentChecker(std::string schemaFolder) : folder_(std::move(schemaFolder)) {}

HRESULT DocumentChecker::BuildCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    HRESULT hr = CoCreateInstance(CLSID_XMLSchemaCache, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(cache.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    problems_.clear();
    for (const std::filesystem::path& file : SchemaFiles(folder_)) {
        const ScopedBstr namespaceUri(kSchemaNamespacePrefix + Utf8ToWide(file.filename().string()));
        const ScopedVariant location(Utf8ToWide(file.string()));
        hr = cache->add(namespaceUri.Get(), location.Get());
        if (FAILED(hr))
            problems_.push_back(file.filename().string() + ": " + HexCode(hr));
    }
    cache_ = std::move(cache);
    return S_OK;
}

std::vector<std::string> DocumentChecker::SchemaProblems()
{
    std::lock_guard guard(lock_);
    return problems_;
}

HRESULT DocumentChecker::NewValidatingDocument(ComPtr<IXMLDOMDocument2>* dom)
{
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dom->ReleaseAndGetAddressOf()));
    if (FAILED(hr))
        return hr;
    ScopedVariant schemas;
    schemas.Set(static_cast<IUnknown*>(cache_.Get()));
    (*dom)->put_async(VARIANT_FALSE);
    (*dom)->put_validateOnParse(VARIANT_TRUE);
    return (*dom)->putref_schemas(schemas.Get());
}

bool DocumentChecker::WrittenTextLoadsAgain(IXMLDOMDocument2* dom)
{
    ScopedBstr written;
    ComPtr<IXMLDOMDocument2> again;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(dom->get_xml(written.Receive())) || FAILED(NewValidatingDocument(&again)) ||
        again->loadXML(written.Get(), &loaded) != S_OK || loaded != VARIANT_TRUE)
        return false;
    ScopedBstr rewritten;
    return SUCCEEDED(again->get_xml(rewritten.Receive())) && rewritten.View() == written.View();
}

DocumentCheck DocumentChecker::Check(std::u16string_view document, ComPtr<IXMLDOMDocument2>* loaded)
{
    std::lock_guard guard(lock_);
    if (!cache_) {
        const HRESULT built = BuildCache();
        if (FAILED(built))
            return Failure(built, "the frame could not make its schema cache");
    }

    ComPtr<IXMLDOMDocument2> dom;
    HRESULT hr = NewValidatingDocument(&dom);
    if (FAILED(hr))
        return Failure(hr, "the frame could not make a DOM document that takes its schema cache");

    const ScopedBstr text(document);
    VARIANT_BOOL parsed = VARIANT_FALSE;
    dom->loadXML(text.Get(), &parsed);
    DocumentCheck check;
    if (parsed == VARIANT_TRUE) {
        ComPtr<IXMLDOMElement> root;
        ScopedBstr uri;
        if (SUCCEEDED(dom->get_documentElement(root.GetAddressOf())) && root &&
            SUCCEEDED(root->get_namespaceURI(uri.Receive())))
            check.rootNamespace = WideToUtf8(uri.View());
        if (!WrittenTextLoadsAgain(dom.Get()))
            return Failure(E_FAIL, "the text the DOM writes for the document does not load again to the same text");
        if (loaded != nullptr)
            *loaded = std::move(dom);
        return check;
    }
    ComPtr<IXMLDOMParseError> error;
    hr = dom->get_parseError(error.GetAddressOf());
    if (FAILED(hr) || !error)
        return Failure(FAILED(hr) ? hr : E_FAIL, "the document did not load and the DOM gave no parse error");
    ScopedBstr reason;
    error->get_errorCode(&check.code);
    error->get_line(&check.line);
    error->get_linepos(&check.column);
    error->get_reason(reason.Receive());
    check.reason = WideToUtf8(reason.View());
    if (check.code == 0)
        check.code = E_FAIL;  // not loaded, whatever the parse error says
    return check;
}

}  // namespace frame
