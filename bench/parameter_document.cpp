// The FDT parameter document of the full catalogue: GetParameters builds it (a frame asks
// every DTM of a project for it), and SetParameters of the unchanged answer, reported as a
// ratio to the validating load of that same document, which is the least it must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"
#include "platform/persist/persist.h"

#include "fdt_document_load.h"
#include "frame_channels.h"
#include "smoke.h"

namespace {

// A DTM taken to state 8 by an operator, with a frame container that grants its locks.
struct ConfiguredDtm {
    ConfiguredDtm()
    {
        CoInitialize(nullptr);
        bench::UseFrameChannels();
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


bool SetUnchanged(IDtmParameter* parameters, BSTR document)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    return parameters->SetParameters(nullptr, document, &result) == S_OK && result == VARIANT_TRUE;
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

// The least a DOM can do for the same document: libxml2 parses its text and writes it again,
// with the allocator libxml2 has in this process (the DOM's cache of small blocks).
bool BareParseAndSerialise(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (doc == nullptr)
        return false;
    xmlChar* written = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &written, &size);
    xmlFree(written);
    xmlFreeDoc(doc);
    return size > 0;
}

// f's result with libxml2 on the C library's allocator, as libxml2 comes, rather than the one
// the DOM gave it: the figure beside the one above shows what the DOM's cache of small blocks
// gives every parse.
template <class F>
double WithCAllocator(F&& f)
{
    xmlFreeFunc freeFunction = nullptr;
    xmlMallocFunc mallocFunction = nullptr;
    xmlReallocFunc reallocFunction = nullptr;
    xmlStrdupFunc strdupFunction = nullptr;
    xmlMemGet(&freeFunction, &mallocFunction, &reallocFunction, &strdupFunction);
    xmlMemSetup(std::free, std::malloc, std::realloc, strdup);
    const double result = f();
    xmlMemSetup(freeFunction, mallocFunction, reallocFunction, strdupFunction);
    return result;
}

// Page faults of the process so far: a call whose freed blocks the C library gave back to
// the system faults on them again the next time.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// GetParameters beside libxml2's parse and serialisation of its own answer, side by side so
// that the ratio does not depend on the order of runs.
void BM_GetParametersBesideBareLibxml2(benchmark::State& state)
{
    ConfiguredDtm d;
    ScopedBstr answer;
    d.parameters->GetParameters(nullptr, answer.Receive());
    const std::string text = WideToUtf8(answer.View());
    auto get = [&] {
        ScopedBstr document;
        return d.parameters->GetParameters(nullptr, document.Receive()) == S_OK;
    };
    const long faultsBefore = MinorFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(get());
    state.counters["page_faults_per_call"] =
        static_cast<double>(MinorFaults() - faultsBefore) / static_cast<double>(state.iterations());
    // The quickest of rounds of each: other work on the machine only ever slows a run.
    double ours = 1e9, bare = 1e9, bareOnCAllocator = 1e9;
    const auto bareRound = [&] { return bench::MeanSeconds([&] { return BareParseAndSerialise(text); }); };
    for (int round = 0, rounds = bench::Sized(10, 1); round < rounds; ++round) {
        ours = std::min(ours, bench::MeanSeconds(get));
        bare = std::min(bare, bareRound());
        bareOnCAllocator = std::min(bareOnCAllocator, WithCAllocator(bareRound));
    }
    state.counters["get_parameters_us"] = ours * 1e6;
    state.counters["bare_libxml2_us"] = bare * 1e6;
    state.counters["ratio"] = ours / bare;
    state.counters["bare_libxml2_c_allocator_us"] = bareOnCAllocator * 1e6;
    state.counters["ratio_c_allocator"] = ours / bareOnCAllocator;
    state.counters["limit"] = 1.5;
    state.counters["document_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GetParametersBesideBareLibxml2)->Unit(benchmark::kMicrosecond);

void BM_SetParametersUnchanged(benchmark::State& state)
{
    ConfiguredDtm d;
    ScopedBstr document;
    d.parameters->GetParameters(nullptr, document.Receive());
    const ComPtr<IXMLDOMSchemaCollection> cache = bench::FdtCache();
    if (!bench::LoadAndValidate(cache.Get(), document.Get()) || !SetUnchanged(d.parameters.Get(), document.Get())) {
        state.SkipWithError("the answer does not load or is not taken back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SetUnchanged(d.parameters.Get(), document.Get()));
    // Both measured side by side, so that the ratio does not depend on the order of runs.
    const double load = bench::MeanSeconds([&] { return bench::LoadAndValidate(cache.Get(), document.Get()); });
    const double set = bench::MeanSeconds([&] { return SetUnchanged(d.parameters.Get(), document.Get()); });
    state.counters["ratio_to_validating_load"] = set / load;
    state.counters["load_us"] = load * 1e6;
}
BENCHMARK(BM_SetParametersUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
