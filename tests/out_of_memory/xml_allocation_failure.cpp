#include "out_of_memory/xml_allocation_failure.h"

#include <libxml/xmlmemory.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"

namespace xml_allocation_failure {
namespace {

thread_local std::size_t untilFailure = 0;
thread_local bool failed = false;
thread_local std::size_t allocations = 0;

bool FailsNow()
{
    ++allocations;
    if (untilFailure == 0)
        return false;
    if (--untilFailure != 0)
        return false;
    failed = true;
    return true;
}

// The hooks that were in place: every allocation that does not fail, and every free, goes there.
xmlFreeFunc g_free = nullptr;
xmlMallocFunc g_malloc = nullptr;
xmlReallocFunc g_realloc = nullptr;
xmlStrdupFunc g_strdup = nullptr;

void* Malloc(std::size_t size) { return FailsNow() ? nullptr : g_malloc(size); }
void* Realloc(void* memory, std::size_t size) { return FailsNow() ? nullptr : g_realloc(memory, size); }
char* Strdup(const char* text) { return FailsNow() ? nullptr : g_strdup(text); }
void Free(void* memory) { g_free(memory); }

}  // namespace

void FailNth(std::size_t n)
{
    untilFailure = n;
    failed = false;
}

void StopFailing() { untilFailure = 0; }

bool Failed() { return failed; }

std::size_t Allocations() { return allocations; }

bool SetUpLibxml()
{
    ComPtr<IXMLDOMDocument2> doc;
    return SUCCEEDED(MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())));
}

ComPtr<IXMLDOMDocument2> Loaded(std::u16string_view text)
{
    ComPtr<IXMLDOMDocument2> doc;
    MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    doc->loadXML(ScopedBstr(text).Get(), &loaded);
    return doc;
}

XmlAllocationHooks::XmlAllocationHooks()
{
    xmlMemGet(&g_free, &g_malloc, &g_realloc, &g_strdup);
    xmlMemSetup(Free, Malloc, Realloc, Strdup);
}

XmlAllocationHooks::~XmlAllocationHooks() { xmlMemSetup(g_free, g_malloc, g_realloc, g_strdup); }

}  // namespace xml_allocation_failure
