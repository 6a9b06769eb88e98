// One value stored through the value store (conversion, check for an unchanged value,
// hooks, the refresh notification, change mark, relations) and one value read through
// IParameterAccess, on the real catalogue. Both reach the record through the id table,
// never by walking the 911 records.
#include <benchmark/benchmark.h>

#include "catalogue/shared_catalogue.h"
#include "dataset/parameter_access_impl.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"

namespace {

using namespace k7140;

// The parameter part over the catalogue, with user-interface services that take every
// broadcast and do nothing with it (no page is open).
class BenchDtm : public ComObjectRoot, public ParameterAccessImpl, public DispatchImpl<IUserInterfaceServices> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = BenchDtm;
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<T, IParameterAccess2>(),
            InterfaceEntry<T, IParameterAccess, IParameterAccess2>(),
            InterfaceEntry<T, IParameterAttributes>(),
            InterfaceEntry<T, IParameterValidation>(),
            InterfaceEntry<T, IDataSetModified>(),
            InterfaceEntry<T, IUserInterfaceServices>(),
        };
        return map;
    }
    // The records a DTM reads: the catalogue shared by the process.
    HRESULT FinalConstruct()
    {
        ParameterData().BindSharedRecords(TheSharedCatalogue()->records);
        return S_OK;
    }

    HRESULT GetFunctionEntries(BSTR*) override { return E_NOTIMPL; }
    HRESULT RegisterUserInterfaceRequest(BSTR, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetDtmState(LONG) override { return E_NOTIMPL; }
    HRESULT BroadcastMessage(VARIANT, BSTR, VARIANT) override { return S_OK; }
    HRESULT BroadcastNotification(VARIANT, VARIANT) override { return S_OK; }
    HRESULT CloseUserInterface(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OpenUserInterface(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT EnableFunction(LONG, BOOL) override { return E_NOTIMPL; }
    HRESULT ShowUserMessage(BSTR, BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT BroadcastMessageCode(ULONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT BroadcastNotificationCode(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetFunctionText(LPCSTR, LONG, LPCSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT CountFunctionViews(LONG, LONG, ULONG*) override { return E_NOTIMPL; }

protected:
    IUnknown* ParameterOwner() override { return static_cast<IParameterAccess2*>(this); }
    LONG ParameterOwnerState() override { return 8; }
    void RequestTransferStop() override {}
};

ComPtr<IParameterAccess2> CreateDtm()
{
    ComPtr<IParameterAccess2> access;
    ComObject<BenchDtm>::CreateInstance(uuidof<IParameterAccess2>(), reinterpret_cast<void**>(access.GetAddressOf()));
    return access;
}

constexpr ULONG kPrimaryValueUnit = 420;  // VT_UI2 enumeration: °C 1001, K 1000
constexpr ULONG kBias = 435;              // trans1_BIAS_1, VT_R4

// A changed value every time: 420 alternates between two units.
void BM_StoreChangedValue(benchmark::State& state)
{
    ComPtr<IParameterAccess2> access = CreateDtm();
    ScopedVariant id(kPrimaryValueUnit), units[] = {ScopedVariant(static_cast<LONG>(1000)),
                                                    ScopedVariant(static_cast<LONG>(1001))};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(access->SetParameterValue(id.Get(), units[next].Get()));
        next ^= 1;
    }
}
BENCHMARK(BM_StoreChangedValue);

// A value given as text, as the frame and the pages hand them over, converted to VT_R4.
void BM_StoreChangedValueFromText(benchmark::State& state)
{
    ComPtr<IParameterAccess2> access = CreateDtm();
    ScopedVariant id(kBias), values[] = {ScopedVariant(u"1.5"), ScopedVariant(u"2.25")};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(access->SetParameterValue(id.Get(), values[next].Get()));
        next ^= 1;
    }
}
BENCHMARK(BM_StoreChangedValueFromText);

// The short cut: the value the parameter already holds is only shown again.
void BM_StoreUnchangedValue(benchmark::State& state)
{
    ComPtr<IParameterAccess2> access = CreateDtm();
    ScopedVariant id(kPrimaryValueUnit), value(static_cast<LONG>(1001));
    for (auto _ : state)
        benchmark::DoNotOptimize(access->SetParameterValue(id.Get(), value.Get()));
}
BENCHMARK(BM_StoreUnchangedValue);

// The check and store of a device result (IParameterValidation::StoreParameterValue).
void BM_CheckAndStoreValue(benchmark::State& state)
{
    ComPtr<IParameterAccess2> access = CreateDtm();
    ComPtr<IParameterValidation> validation;
    access.As(&validation);
    ScopedVariant id(kPrimaryValueUnit), units[] = {ScopedVariant(static_cast<LONG>(1000)),
                                                    ScopedVariant(static_cast<LONG>(1001))};
    std::size_t next = 0;
    for (auto _ : state) {
        VARIANT_BOOL stored = VARIANT_FALSE;
        benchmark::DoNotOptimize(validation->StoreParameterValue(id.Get(), units[next].Get(), &stored));
        next ^= 1;
    }
}
BENCHMARK(BM_CheckAndStoreValue);

// A read through IParameterAccess, the id as a page passes it (VT_UI4) or as a number of
// another type that must be changed first (VT_I4).
void BM_ReadValue(benchmark::State& state)
{
    ComPtr<IParameterAccess2> access = CreateDtm();
    IParameterAccess* pageView = access.Get();
    ScopedVariant id = state.range(0) == 0 ? ScopedVariant(kPrimaryValueUnit)
                                           : ScopedVariant(static_cast<LONG>(kPrimaryValueUnit));
    for (auto _ : state) {
        ScopedVariant value;
        benchmark::DoNotOptimize(pageView->GetParameterValue(id.Get(), value.Receive()));
    }
}
BENCHMARK(BM_ReadValue)->Arg(0)->Arg(1)->ArgNames({"id_i4"});

}  // namespace
