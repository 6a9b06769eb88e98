// Loading and validating a parameter document of 911 parameters through the DOM and
// the FDT schema cache, against a plain libxml2 parse of the same text. The
// LoadAndValidate benchmark reports its time as a ratio to the plain parse.
#include <benchmark/benchmark.h>

#include <string>

#include <libxml/parser.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

#include "fdt_document_load.h"

namespace {

constexpr int kParameters = 911;
constexpr int kPerGroup = 40;

// A GetParameters document: the device type, then the exported variables in groups.
std::u16string ParameterDocument()
{
    std::u16string text =
        u"<?xml version=\"1.0\"?> <FDT xmlns\t\t\t\t=\"x-schema:DTMParameterSchema.xml\" \txmlns:fdt\t\t\t="
        u"\"x-schema:FDTDataTypesSchema.xml\" \tfdt:storageState\t=\"persistent\" \tfdt:dataSetState\t=\"allDataLoaded\"> "
        u"\t<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"0\" deviceTypeId=\"28992\"><fdt:VersionInformation "
        u"name=\"K71.40\" vendor=\"Norvel\" version=\"1.11\" date=\"2007-09-17\"/></fdt:DtmDeviceType> \t<DtmDevice "
        u"fdt:tag=\"TT 4711\"> <BusInformation><MasterSlaveBus fdt:readAccess=\"1\" fdt:writeAccess=\"1\" "
        u"busAddress=\"126\"/></BusInformation><ExportedVariables><fdt:DtmVariables name=\"ExportedVariables\">";
    for (int i = 0; i < kParameters; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::u16string id(n.begin(), n.end());
        if (i % kPerGroup == 0)
            text += u"<fdt:DtmVariables name=\"Block " + id + u"\">";
        text += u"<fdt:DtmVariable name=\"PARAM_" + id + u"\" descriptor=\"Parameter " + id +
                u" (°C)\"><fdt:Value readAccess=\"1\" writeAccess=\"" + (i % 2 ? u"1" : u"0") + u"\">";
        if (i % 3 == 0)
            text += u"<fdt:Variant dataType=\"float\"> <fdt:NumberData number=\"" + id + u".25\" /></fdt:Variant>";
        else
            text += u"<fdt:Display string=\"value " + id + u" &amp; more\"/>";
        text += u"</fdt:Value></fdt:DtmVariable>";
        if (i % kPerGroup == kPerGroup - 1 || i == kParameters - 1)
            text += u"</fdt:DtmVariables>";
    }
    text += u"</fdt:DtmVariables></ExportedVariables>\t</DtmDevice> </FDT> ";
    return text;
}

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}


bool PlainParse(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    const bool ok = doc != nullptr;
    xmlFreeDoc(doc);
    return ok;
}


void BM_PlainLibxml2Parse(benchmark::State& state)
{
    const std::string text = Utf8(ParameterDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainParse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainLibxml2Parse)->Unit(benchmark::kMicrosecond);

void BM_LoadAndValidate(benchmark::State& state)
{
    const std::u16string document = ParameterDocument();
    ScopedBstr text(document);
    const std::string utf8 = Utf8(document);
    ComPtr<IXMLDOMSchemaCollection> cache = bench::FdtCache();
    if (!cache || !bench::LoadAndValidate(cache.Get(), text.Get())) {
        state.SkipWithError("the parameter document does not load against the FDT schemas");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoadAndValidate(cache.Get(), text.Get()));
    // Both measured side by side, so that the ratio does not depend on the order of runs.
    const double plain = bench::MeanSeconds([&] { return PlainParse(utf8); });
    const double ours = bench::MeanSeconds([&] { return bench::LoadAndValidate(cache.Get(), text.Get()); });
    state.counters["ratio_to_plain_parse"] = ours / plain;
    state.counters["parameters"] = kParameters;
}
BENCHMARK(BM_LoadAndValidate)->Unit(benchmark::kMicrosecond);

}  // namespace
