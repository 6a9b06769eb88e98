#include "xml/fdt_xml_handler.h"

#include <cstdarg>
#include <new>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "xml/format_bstr.h"
#include "xml/memory_failure.h"
#include "xml/schema_fallback_folder.h"

namespace k7140 {

const OLECHAR* const kDtmSchemaList[] = {
    u"DTMInformationSchema.xml",      u"DTMInitSchema.xml",          u"DTMParameterSchema.xml",
    u"FDTDataTypesSchema.xml",        u"FDTApplicationIdSchema.xml", u"DTMFunctionsSchema.xml",
    u"DTMFunctionCallSchema.xml",     u"FDTOperationPhaseSchema.xml", u"FDTUserInformationSchema.xml",
    u"FDTUserMessageSchema.xml",      u"FDTProfibusDPV1CommunicationSchema.xml", u"",
};

const OLECHAR* const kUserInterfaceSchemaList[] = {
    u"FDTDataTypesSchema.xml",    u"FDTApplicationIdSchema.xml", u"DTMFunctionsSchema.xml",
    u"DTMFunctionCallSchema.xml", u"FDTOperationPhaseSchema.xml", u"",
};

namespace {

constexpr std::u16string_view kSchemaNamespacePrefix = u"x-schema:";
constexpr std::size_t kReportBytes = 4096;
constexpr std::size_t kParseErrorBytes = 512;
// GetParseError's text holds at most this much of the reason.
constexpr std::size_t kReasonLimit = 0x4000;

bool EndsName(char16_t c)
{
    switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'"': case u'\'':
    case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
        return true;
    default:
        return false;
    }
}

std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// A failure HRESULT, or E_FAIL for a success code that came without an object.
HRESULT FailureOf(HRESULT hr) { return FAILED(hr) ? hr : E_FAIL; }

struct ParseErrorValues {
    LONG code = 0, line = 0, linepos = 0;
    ScopedBstr reason;
};

HRESULT ReadParseError(IXMLDOMDocument2* document, ParseErrorValues* values)
{
    ComPtr<IXMLDOMParseError> error;
    const HRESULT hr = document->get_parseError(error.GetAddressOf());
    if (FAILED(hr) || !error)
        return FailureOf(hr);
    error->get_errorCode(&values->code);
    error->get_line(&values->line);
    error->get_linepos(&values->linepos);
    error->get_reason(values->reason.Receive());
    return S_OK;
}

}  // namespace

bool NextSchemaName(std::u16string_view reason, std::size_t* at, std::u16string_view* name)
{
    while ((*at = reason.find(u".xml", *at)) != std::u16string_view::npos) {
        const std::size_t end = *at + 4;
        *at = end;
        // The scan back goes no further than a file name can be long, so that a reason of
        // many ".xml" without separators costs no more than its length.
        const std::size_t floor = end > kMaxSchemaFileName ? end - kMaxSchemaFileName : 0;
        std::size_t start = end - 4;
        while (start > floor && !EndsName(reason[start - 1])) --start;
        if (start < end - 4 && (start == 0 || EndsName(reason[start - 1]))) {
            *name = reason.substr(start, end - start);
            return true;
        }
    }
    return false;
}

std::vector<std::u16string> SchemaNamesInReason(std::u16string_view reason)
{
    std::vector<std::u16string> names;
    std::size_t at = 0;
    for (std::u16string_view name; NextSchemaName(reason, &at, &name);)
        names.emplace_back(name);
    return names;
}

FdtXmlHandlerImpl::FdtXmlHandlerImpl(XmlReportSink sink) : sink_(std::move(sink)) {}

void FdtXmlHandlerImpl::Report(const char* format, ...) const
{
    if (!sink_)
        return;
    char buffer[kReportBytes];
    va_list args;
    va_start(args, format);
    _vsnprintf_s(buffer, sizeof(buffer), _TRUNCATE, format, args);
    va_end(args);
    sink_(buffer);
}

HRESULT FdtXmlHandlerImpl::InitializeSchemaCache(BSTR folder, const OLECHAR* const* list)
{
    SetSchemaFolder(folder);
    if (!cache_) {
        HRESULT hr = CoCreateInstance(CLSID_XMLSchemaCache, nullptr, CLSCTX_ALL, IID_PPV_ARGS(cache_.GetAddressOf()));
        if (FAILED(hr) || !cache_) {
            hr = FailureOf(hr);
            cache_.Reset();
            Report("::InitializeSchemaCache\nXMLSchemaCache creation failed!\nHRESULT = %08X", hr);
            Report("InitializeSchemaCache returned 0x%X, maybe there is a problem with MSXML.", hr);
            return hr;
        }
        ++schemaGeneration_;
    }
    for (const OLECHAR* const* name = list; name != nullptr && *name != nullptr && **name != u'\0'; ++name) {
        ScopedBstr file(*name);
        bool added = false;
        const HRESULT hr = AddSchema(file.Get(), &added);
        if (!added)
            Report("::InitializeSchemaCache\nProblems while loading schema \"%s\".\nIXMLDOMSchemaCollection->add() "
                   "returns %08X.",
                   WideToAnsi(View(file.Get())).c_str(), hr);
    }
    return S_OK;
}

bool FdtXmlHandlerImpl::SchemaFolderFor(bool useStored, std::u16string* folder) const
{
    if (useStored && folder_.Length() > 0) {
        folder->assign(folder_.View());
        return true;
    }
    return ReadFallbackSchemaFolder(folder) && !folder->empty();
}

HRESULT FdtXmlHandlerImpl::AddFromFolder(std::u16string_view folder, std::u16string_view fileName)
{
    std::u16string location(folder);
    if (location.empty() || location.back() != u'\\')
        location += u'\\';
    location += fileName;
    ScopedBstr namespaceUri(std::u16string(kSchemaNamespacePrefix) + std::u16string(fileName));
    ScopedVariant where(location);
    ++schemaGeneration_;  // also for a failed add: the cache is not trusted to be unchanged
    return cache_->add(namespaceUri.Get(), where.Get());
}

HRESULT FdtXmlHandlerImpl::AddSchema(BSTR fileName, bool* added)
{
    if (added == nullptr)
        return E_POINTER;
    *added = false;
    if (!cache_)
        return S_FALSE;
    std::u16string folder;
    if (folder_.Length() > 0 && AddFromFolder(folder_.View(), View(fileName)) == S_OK) {
        *added = true;
        return S_OK;
    }
    if (!SchemaFolderFor(false, &folder))
        return S_FALSE;
    *added = AddFromFolder(folder, View(fileName)) == S_OK;
    return *added ? S_OK : S_FALSE;
}

bool FdtXmlHandlerImpl::CacheHolds(std::u16string_view namespaceUri) const
{
    LONG count = 0;
    if (!cache_ || FAILED(cache_->get_length(&count)))
        return false;
    for (LONG i = 0; i < count; ++i) {
        ScopedBstr held;
        if (SUCCEEDED(cache_->get_namespaceURI(i, held.Receive())) && held.View() == namespaceUri)
            return true;
    }
    return false;
}

HRESULT FdtXmlHandlerImpl::ResolveMissingSchema(IXMLDOMDocument2* document, VARIANT_BOOL* retry)
{
    if (document == nullptr || retry == nullptr)
        return E_POINTER;
    *retry = VARIANT_FALSE;
    if (!cache_)
        return S_FALSE;
    ParseErrorValues error;
    if (const HRESULT read = ReadParseError(document, &error); FAILED(read))
        return MemoryFailureOr(read, S_FALSE);
    if (error.code != XML_E_SCHEMA_NOT_FOUND)
        return S_FALSE;
    std::u16string folder;
    const bool haveFolder = SchemaFolderFor(true, &folder);
    std::size_t at = 0;
    for (std::u16string_view name; NextSchemaName(error.reason.View(), &at, &name);) {
        if (!haveFolder)
            return E_FAIL;
        const std::u16string namespaceUri = std::u16string(kSchemaNamespacePrefix) + std::u16string(name);
        // Only a namespace the cache did not hold is progress: a schema that is there
        // already and still fails would otherwise be added and retried for ever.
        const bool isNew = !CacheHolds(namespaceUri);
        const HRESULT hr = AddFromFolder(folder, name);
        if (FAILED(hr))
            return hr;
        if (isNew)
            *retry = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT FdtXmlHandlerImpl::LoadXMLDocument(BSTR text, IXMLDOMDocument2** document, VARIANT_BOOL* loaded)
{
    if (!cache_ || document == nullptr || loaded == nullptr)
        return E_POINTER;
    *loaded = VARIANT_FALSE;

    ComPtr<IXMLDOMDocument2> created;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_PPV_ARGS(created.GetAddressOf()));
    // A document that could not be made for want of memory is no text that failed to load:
    // the caller's call fails whole, as it did when the creation threw.
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
    if (FAILED(hr) || !created) {
        hr = FailureOf(hr);
        Report("::LoadXMLDocument\nCoCreateInstance on IXMLDOMDocument failed!\n(CODE == %08X)", hr);
        return hr;
    }
    ComPtr<IUnknown> cacheUnknown;
    hr = cache_->QueryInterface(IID_PPV_ARGS(cacheUnknown.GetAddressOf()));
    if (FAILED(hr) || !cacheUnknown) {
        hr = FailureOf(hr);
        Report("::LoadXMLDocument\nIUnknown not retrieved from IXMLSchemaCache!\nHRESULT = %08X", hr);
        return hr;
    }
    ScopedVariant schemas;
    schemas.Set(cacheUnknown.Get());
    hr = created->putref_schemas(schemas.Get());
    if (FAILED(hr)) {
        Report("::LoadXMLDocument\nIXMLDOMDocument2->putref_schemas() returns %08X\n", hr);
        return hr;
    }
    VARIANT_BOOL parsed = VARIANT_FALSE;
    hr = created->loadXML(text, &parsed);
    if (FAILED(hr)) {
        Report("::LoadXMLDocument\nIXMLDOMDocument2->loadXML() returns %08X\n", hr);
        return hr;
    }
    if (parsed == VARIANT_FALSE) {
        VARIANT_BOOL retry = VARIANT_FALSE;
        HRESULT resolved = ResolveMissingSchema(created.Get(), &retry);
        while (resolved == S_OK && retry == VARIANT_TRUE) {
            hr = created->loadXML(text, &parsed);
            if (hr == S_OK)
                break;
            if (IsMemoryFailure(hr))
                return hr;
            resolved = ResolveMissingSchema(created.Get(), &retry);
        }
        // A schema that could not be added for want of memory is no text that does not load.
        if (IsMemoryFailure(resolved))
            return resolved;
    }
    if (parsed != VARIANT_FALSE) {
        ComPtr<IXMLDOMDocument2> result;
        const HRESULT qi = created->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        if (FAILED(qi) || !result) {
            Report("::LoadXMLDocument\nQI on IXMLDOMDocument2 failed! (CODE: %08X)", FailureOf(qi));
            return FailureOf(qi);
        }
        if (*document != nullptr)
            (*document)->Release();
        *document = result.Detach();
        *loaded = VARIANT_TRUE;
        return S_OK;
    }
    if (!reportParseErrors_)
        return hr;
    ScopedBstr errorText;
    const HRESULT described = GetParseError(created.Get(), errorText.Receive());
    if (errorText.Get() != nullptr)
        Report("::LoadXMLDocument (ParseError)\n%s", WideToAnsi(errorText.View()).c_str());
    return described;
}

HRESULT FdtXmlHandlerImpl::GetParseError(IXMLDOMDocument2* document, BSTR* text)
{
    if (document == nullptr || text == nullptr)
        return E_POINTER;
    ParseErrorValues error;
    const HRESULT hr = ReadParseError(document, &error);
    if (FAILED(hr)) {
        Report("FdtXmlHandlerImpl::GetParseError\nget_parseError on IXMLDOMDocument failed!\n(CODE == %08X)", hr);
        return hr;
    }
    ScopedBstr head;
    const HRESULT formatted = FormatBstr(head.Receive(), u"Error 0x%08x\nLine %ld, Column %ld\n\n", error.code, error.line,
                                         error.linepos);
    if (FAILED(formatted))
        return formatted;
    // The reason comes from the parsed text; only a bounded part of it is kept.
    std::u16string whole(head.View());
    whole += error.reason.View().substr(0, kReasonLimit);
    BSTR result = SysAllocStringLen(whole.data(), static_cast<UINT>(whole.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    SysFreeString(*text);
    *text = result;
    return S_OK;
}

HRESULT FdtXmlHandlerImpl::ParseError(IXMLDOMDocument2* document)
{
    if (document == nullptr)
        return E_POINTER;
    ParseErrorValues error;
    if (FAILED(ReadParseError(document, &error)))
        return S_FALSE;
    char text[kParseErrorBytes];
    const std::u16string reason(error.reason.View());
    _snprintf_s(text, sizeof(text), _TRUNCATE, "Error 0x%08x\nLine %ld, Column %ld\n\n%S", error.code, error.line,
                error.linepos, reason.c_str());
    if (reportParseErrors_)
        Report("FdtXmlHandlerImpl<T>::ParseError\n%s", text);
    return S_OK;
}

}  // namespace k7140
