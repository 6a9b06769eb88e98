// The FDT parameter document of the full catalogue: GetParameters builds it (a frame asks
// every DTM of a project for it), and SetParameters of the unchanged answer, reported as a
// ratio to the validating load of that same document, which is the least it must do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"
#include "platform/persist/persist.h"

namespace {

// A DTM taken to state 8 by an operator, with a frame container that grants its locks.
struct ConfiguredDtm {
    ConfiguredDtm()
    {
        CoInitialize(nullptr);
        auto log = std::make_shared<frame::CallLog>();
        frame::FrameSettings settings;
        const std::string folder = K7140_SCHEMA_DIR;
        settings.schemaPath = std::u16string(folder.begin(), folder.end());
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log, settings);
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
        ComPtr<IPersistStreamInit> persist;
        dtm.As(&persist);
        persist->InitNew();
        VARIANT_BOOL ok = VARIANT_FALSE;
        const ScopedBstr tag(u"TT 101"), type(frame::kK7140DeviceType),
            user(frame::UserInformationDocument(u"operator"));
        dtm->Environment(tag.Get(), container.Get(), &ok);
        dtm->InitNew(type.Get(), &ok);
        dtm->Config(user.Get(), &ok);
        dtm.As(&parameters);
    }
    ~ConfiguredDtm()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        dtm->PrepareToRelease(&ok);
    }

    ComPtr<IFdtContainer> container;
    ComPtr<IDtm> dtm;
    ComPtr<IDtmParameter> parameters;
};

ComPtr<IXMLDOMSchemaCollection> FdtCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf()));
    for (const char* file : {"FDTDataTypesSchema.xml", "DTMParameterSchema.xml"}) {
        const std::string path = std::string(K7140_SCHEMA_DIR) + "/" + file;
        const std::string ns = std::string("x-schema:") + file;
        ScopedBstr namespaceUri(std::u16string(ns.begin(), ns.end()));
        ScopedVariant location(std::u16string(path.begin(), path.end()));
        cache->add(namespaceUri.Get(), location.Get());
    }
    return cache;
}

bool LoadAndValidate(IXMLDOMSchemaCollection* cache, BSTR text)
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

bool SetUnchanged(IDtmParameter* parameters, BSTR document)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    return parameters->SetParameters(nullptr, document, &result) == S_OK && result == VARIANT_TRUE;
}

// Mean seconds per call of f over enough calls to be steady.
template <class F>
double MeanSeconds(F&& f)
{
    constexpr int kRuns = 30;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

void BM_GetParameters(benchmark::State& state)
{
    ConfiguredDtm d;
    for (auto _ : state) {
        ScopedBstr document;
        if (d.parameters->GetParameters(nullptr, document.Receive()) != S_OK)
            state.SkipWithError("GetParameters failed");
    }
}
BENCHMARK(BM_GetParameters)->Unit(benchmark::kMicrosecond);

void BM_SetParametersUnchanged(benchmark::State& state)
{
    ConfiguredDtm d;
    ScopedBstr document;
    d.parameters->GetParameters(nullptr, document.Receive());
    const ComPtr<IXMLDOMSchemaCollection> cache = FdtCache();
    if (!LoadAndValidate(cache.Get(), document.Get()) || !SetUnchanged(d.parameters.Get(), document.Get())) {
        state.SkipWithError("the answer does not load or is not taken back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SetUnchanged(d.parameters.Get(), document.Get()));
    // Both measured side by side, so that the ratio does not depend on the order of runs.
    const double load = MeanSeconds([&] { return LoadAndValidate(cache.Get(), document.Get()); });
    const double set = MeanSeconds([&] { return SetUnchanged(d.parameters.Get(), document.Get()); });
    state.counters["ratio_to_validating_load"] = set / load;
    state.counters["load_us"] = load * 1e6;
}
BENCHMARK(BM_SetParametersUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
