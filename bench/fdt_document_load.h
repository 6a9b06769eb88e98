// What the benchmarks of the FDT documents measure against: loading a document validated
// against the frame's FDT schemas, and a steady mean time to put beside another.
#pragma once

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "smoke.h"

namespace bench {

// A schema cache with the FDT data types and the parameter schema of the frame's folder;
// null when a file does not load.
inline ComPtr<IXMLDOMSchemaCollection> FdtCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf()));
    for (const char* file : {"FDTDataTypesSchema.xml", "DTMParameterSchema.xml"}) {
        const std::string path = std::string(K7140_SCHEMA_DIR) + "/" + file;
        const std::string ns = std::string("x-schema:") + file;
        ScopedBstr namespaceUri(std::u16string(ns.begin(), ns.end()));
        ScopedVariant location(std::u16string(path.begin(), path.end()));
        if (cache->add(namespaceUri.Get(), location.Get()) != S_OK)
            return nullptr;
    }
    return cache;
}

inline bool LoadAndValidate(IXMLDOMSchemaCollection* cache, BSTR text)
{
    ComPtr<IXMLDOMDocument2> doc;
    MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf()));
    ScopedVariant schemas;
    schemas.Set(static_cast<IUnknown*>(cache));
    doc->putref_schemas(schemas.Get());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    doc->loadXML(text, &loaded);
    return loaded == VARIANT_TRUE;
}

// Mean seconds per call of f over enough calls to be steady (one in the smoke run).
template <class F>
double MeanSeconds(F&& f)
{
    const int runs = Sized(30, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace bench
