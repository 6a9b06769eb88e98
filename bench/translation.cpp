// The translation file's cost to the DTM. Creating a DTM that loads the shipped file beside
// its module and translates its data set into English, against one that finds no file
// (reported as a ratio; a frame opens hundreds of DTMs with a project). And IDtm::SetLanguage
// into German on the full catalogue with a file that translates every name, description and
// enumeration entry.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"
#include "xml/module_folders.h"

namespace {

using namespace k7140;
namespace fs = std::filesystem;

// The benchmark's own registry file and an empty folder, so that nothing of a user's
// registry is read or written.
struct Setting {
    Setting()
        : registry(fs::temp_directory_path() / ("k7140-bench-registry." + std::to_string(::getpid()))),
          empty(fs::temp_directory_path() / ("k7140-bench-no-translation." + std::to_string(::getpid())))
    {
        ::setenv("K7140_REGISTRY", registry.c_str(), 1);
        fs::create_directories(empty);
    }
    ~Setting()
    {
        fs::remove(registry);
        fs::remove(registry.string() + ".lock");
        fs::remove_all(empty);
    }
    void UseFileBesideModule() const { RegDeleteTree(HKEY_LOCAL_MACHINE, kFilesKey); }
    void UseNoFile() const { RegWriteText(HKEY_LOCAL_MACHINE, kFilesKey, kTranslationPathValue, Utf8ToWide(empty.string())); }

    fs::path registry;
    fs::path empty;
};

const Setting& Settings()
{
    static const Setting setting;
    return setting;
}

// A DTM whose state the benchmark sets directly (no frame, no worker).
class BenchDtm : public Quortex_6620_Revision_2 {
public:
    void SetStateDirectly(LONG state) { Members().state = state; }
};

ComPtr<IUnknown> CreateDtm(BenchDtm** self = nullptr)
{
    ComObject<BenchDtm>* object = nullptr;
    ComPtr<IUnknown> dtm;
    if (SUCCEEDED(ComObject<BenchDtm>::CreateInstance(&object))) {
        dtm.Attach(static_cast<IQuortex_6620_Revision_2*>(object));
        if (self != nullptr)
            *self = object;
    }
    return dtm;
}

template <class F>
double MeanSeconds(F&& f)
{
    constexpr int kRuns = 40;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

void BM_CreateDtmWithoutTranslationFile(benchmark::State& state)
{
    Settings().UseNoFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateDtm());
}
BENCHMARK(BM_CreateDtmWithoutTranslationFile)->Unit(benchmark::kMicrosecond);

void BM_CreateDtmWithShippedTranslationFile(benchmark::State& state)
{
    Settings().UseFileBesideModule();
    ComPtr<ITranslationSource> source;
    LONG languages = 0;
    if (FAILED(CreateDtm()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()))) ||
        source->GetLanguageCount(&languages) != S_OK || languages == 0) {
        state.SkipWithError("the translation file beside the benchmark program did not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateDtm());
    // Both measured side by side, so that the ratio does not depend on the order of runs.
    const double with = MeanSeconds([] { benchmark::DoNotOptimize(CreateDtm()); });
    Settings().UseNoFile();
    const double without = MeanSeconds([] { benchmark::DoNotOptimize(CreateDtm()); });
    state.counters["ratio_to_no_file"] = with / without;
}
BENCHMARK(BM_CreateDtmWithShippedTranslationFile)->Unit(benchmark::kMicrosecond);

void Locales(std::u16string& out, std::u16string_view english, std::u16string_view german)
{
    out += u"<locale code=\"en\">";
    out += english;
    out += u"</locale><locale code=\"de\">";
    out += german;
    out += u"</locale>";
}

// A translation of every name, description and enumeration entry of the DTM's catalogue.
std::u16string FullTranslation(IParameterAttributes* attributes)
{
    std::u16string parameters, enumerations;
    ScopedVariant count;
    attributes->GetParameterCount(count.Receive());
    for (ULONG index = 0; index < count.Get().ulVal; ++index) {
        ScopedVariant id, name, kind, list;
        attributes->GetParameterIdAt(ScopedVariant(index), id.Receive());
        const std::string number = std::to_string(id.Get().ulVal);
        const std::u16string parId(number.begin(), number.end());
        attributes->GetParameterAttribute(id, ScopedVariant(0x4u), name.Receive());
        const std::u16string english(name.Get().bstrVal, SysStringLen(name.Get().bstrVal));
        parameters += u"<Parameter parId=\"" + parId + u"\"><Name>";
        Locales(parameters, english, u"Name " + english);
        parameters += u"</Name><Description>";
        Locales(parameters, u"", u"Beschreibung " + english);
        parameters += u"</Description></Parameter>";
        attributes->GetParameterAttribute(id, ScopedVariant(0x20000u), kind.Receive());
        attributes->GetParameterAttribute(id, ScopedVariant(0x10000u), list.Receive());
        if (list.type() != (VT_ARRAY | VT_BSTR))
            continue;
        enumerations += u"<Enumeration id=\"" + parId + u"\">";
        SafeArrayAccess<BSTR> entries(list.Get().parray);
        for (BSTR entry : entries.Data()) {
            const std::u16string text(entry, SysStringLen(entry));
            const std::size_t semicolon = text.find(u';');
            const std::string value = std::to_string(static_cast<LONG>(std::stoul(WideToUtf8(text.substr(0, semicolon)))));
            enumerations += u"<EnumerationEntry id=\"" + std::u16string(value.begin(), value.end()) + u"\">";
            Locales(enumerations, text.substr(semicolon + 1), u"Eintrag " + text.substr(semicolon + 1));
            enumerations += u"</EnumerationEntry>";
        }
        enumerations += u"</Enumeration>";
    }
    return u"<localization><general><languages><language lcid=\"1033\" code=\"en\"/>"
           u"<language lcid=\"1031\" code=\"de\"/></languages></general><DTM><ParameterList>" +
           parameters + u"</ParameterList><EnumerationList>" + enumerations +
           u"</EnumerationList></DTM></localization>";
}

void BM_SetLanguageGermanOnTheFullCatalogue(benchmark::State& state)
{
    Settings().UseFileBesideModule();
    BenchDtm* self = nullptr;
    const ComPtr<IUnknown> dtm = CreateDtm(&self);
    ComPtr<IParameterAttributes> attributes;
    ComPtr<ITranslationSource> source;
    ComPtr<IDtm> fdt;
    dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    dtm->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()));
    dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()));
    const std::u16string file = FullTranslation(attributes.Get());
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(source->LoadTranslationDocument(ScopedBstr(file).Get(), &done)) || done != VARIANT_TRUE) {
        state.SkipWithError("the generated translation did not load");
        return;
    }
    self->SetStateDirectly(8);  // configured: the frame may set the language
    fdt->SetLanguage(1033, &done);
    for (auto _ : state) {
        fdt->SetLanguage(1031, &done);
        state.PauseTiming();
        if (done != VARIANT_TRUE) {
            state.SkipWithError("German was not taken");
            break;
        }
        fdt->SetLanguage(1033, &done);
        state.ResumeTiming();
    }
    state.counters["file_characters"] = static_cast<double>(file.size());
}
BENCHMARK(BM_SetLanguageGermanOnTheFullCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
