// Conversion and SAFEARRAY element access costs: these run for every value that
// the data set stores and every byte string a device response carries.
#include <benchmark/benchmark.h>

#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_convert.h"

namespace {

void ConvertTextToNumber(benchmark::State& state, const char16_t* text, VARTYPE wanted)
{
    const ScopedVariant source(text);
    for (auto _ : state) {
        ScopedVariant result;
        benchmark::DoNotOptimize(k7140::ConvertVariantType(result.Receive(), source.ptr(), wanted));
        benchmark::DoNotOptimize(result.Get().llVal);
    }
}
BENCHMARK_CAPTURE(ConvertTextToNumber, R8, u"1234.5678", VT_R8);
BENCHMARK_CAPTURE(ConvertTextToNumber, UI4, u"1104", VT_UI4);
BENCHMARK_CAPTURE(ConvertTextToNumber, I2_exponent, u" -1.5E2 ", VT_I2);

void ConvertNumberToText(benchmark::State& state, const VARIANT& value)
{
    for (auto _ : state) {
        ScopedVariant result;
        benchmark::DoNotOptimize(k7140::ConvertVariantType(result.Receive(), &value, VT_BSTR));
        benchmark::DoNotOptimize(result.Get().bstrVal);
    }
}

void R8ToText(benchmark::State& state)
{
    ScopedVariant value(273.15);
    ConvertNumberToText(state, value.Get());
}
BENCHMARK(R8ToText);

void UI4ToText(benchmark::State& state)
{
    ScopedVariant value(4000000000u);
    ConvertNumberToText(state, value.Get());
}
BENCHMARK(UI4ToText);

void InPlaceTextToR4(benchmark::State& state)
{
    for (auto _ : state) {
        ScopedVariant value(u"20.25");
        benchmark::DoNotOptimize(k7140::ConvertVariantType(value.AsInput(), value.ptr(), VT_R4));
    }
}
BENCHMARK(InPlaceTextToR4);

void ByteArrayGetElement(benchmark::State& state)
{
    const LONG count = static_cast<LONG>(state.range(0));
    ScopedSafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count)));
    for (auto _ : state) {
        unsigned sum = 0;
        for (LONG i = 0; i < count; ++i) {
            BYTE b = 0;
            SafeArrayGetElement(array.Get(), &i, &b);
            sum += b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ByteArrayGetElement)->Arg(64);

void ByteArrayAccessData(benchmark::State& state)
{
    const LONG count = static_cast<LONG>(state.range(0));
    ScopedSafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count)));
    for (auto _ : state) {
        SafeArrayAccess<BYTE> data(array.Get());
        unsigned sum = 0;
        for (BYTE b : data.Data())
            sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ByteArrayAccessData)->Arg(64);

void VariantArrayPutGet(benchmark::State& state)
{
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    ScopedVariant id(1104u);
    ScopedVariant text(u"Out of Service (O/S)");
    for (auto _ : state) {
        LONG i = 0;
        SafeArrayPutElement(array.Get(), &i, id.AsInput());
        i = 1;
        SafeArrayPutElement(array.Get(), &i, text.AsInput());
        ScopedVariant back;
        SafeArrayGetElement(array.Get(), &i, back.Receive());
        benchmark::DoNotOptimize(back.Get().bstrVal);
    }
}
BENCHMARK(VariantArrayPutGet);

}  // namespace
