// IDtmDiagnosis: checking the data set and comparing it with the data set of another DTM that
// the frame names by its system tag.
#include <string>
#include <utility>

#include "dtm/fdt_services_part.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_equal.h"

namespace k7140 {
namespace {

constexpr LONG kValueField = 0x80;

bool Diagnosable(const DtmMembers& m) { return m.state >= 8 && m.state <= 12; }
// The comparison changes nothing, but only a user above observer may ask for it.
bool MayCompare(const DtmMembers& m) { return Diagnosable(m) && m.userLevel > 1; }

// One Compare running, counted off on every way out: a Compare made inside another (through
// the partner's calls) does not end the outer one's.
class Comparing {
public:
    explicit Comparing(unsigned& running) : running_(running) { ++running_; }
    ~Comparing() { --running_; }
    Comparing(const Comparing&) = delete;
    Comparing& operator=(const Comparing&) = delete;

private:
    unsigned& running_;
};

HRESULT CountOf(IParameterAttributes* attributes, ULONG* count)
{
    ScopedVariant value;
    const HRESULT hr = attributes->GetParameterCount(value.Receive());
    if (FAILED(hr))
        return hr;
    if (value.type() != VT_UI4)
        return S_FALSE;
    *count = value.Get().ulVal;
    return S_OK;
}

HRESULT IdAt(IParameterAttributes* attributes, ULONG index, ULONG* id)
{
    ScopedVariant value;
    const HRESULT hr = attributes->GetParameterIdAt(ScopedVariant(index), value.Receive());
    if (FAILED(hr))
        return hr;
    if (value.type() != VT_UI4)
        return S_FALSE;
    *id = value.Get().ulVal;
    return S_OK;
}

HRESULT ValueOf(IParameterAttributes* attributes, ULONG id, ScopedVariant* value)
{
    return attributes->GetParameterAttribute(ScopedVariant(id), ScopedVariant(kValueField), value->Receive());
}

// Both data sets hold the same ids in the same order with equal values: S_OK; a difference:
// S_FALSE; a failure of either data set: its HRESULT.
HRESULT CompareDataSets(IParameterAttributes* partner, IParameterAttributes* own)
{
    ULONG count = 0, ownCount = 0;
    HRESULT hr = CountOf(partner, &count);
    if (hr != S_OK)
        return hr;
    if (FAILED(hr = CountOf(own, &ownCount)))
        return hr;
    if (hr != S_OK || count != ownCount)
        return S_FALSE;
    for (ULONG i = 0; i < count; ++i) {
        ULONG id = 0, ownId = 0;
        if ((hr = IdAt(partner, i, &id)) != S_OK)
            return hr;
        if ((hr = IdAt(own, i, &ownId)) != S_OK)
            return FAILED(hr) ? hr : S_FALSE;
        if (id != ownId)
            return S_FALSE;
        ScopedVariant value, ownValue;
        if (FAILED(hr = ValueOf(partner, id, &value)) || FAILED(hr = ValueOf(own, id, &ownValue)))
            return hr;
        if (!IsVariantEqual(value.Get(), ownValue.Get()))
            return S_FALSE;
    }
    return S_OK;
}

}  // namespace

ComPtr<IFdtTopology> FdtServicesPart::FrameTopology()
{
    ComPtr<IFdtTopology> topology;
    if (Members().container != nullptr)
        Members().container.As(&topology);
    return topology;
}

HRESULT FdtServicesPart::Verify(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        if (!Diagnosable(Members()))
            return S_FALSE;
        return VerifyParameters(result);
    }, result);
}

HRESULT FdtServicesPart::InitCompare(BSTR systemTag, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!MayCompare(m))
            return S_FALSE;
        // One partner at a time, also while one is being given back.
        if (m.comparePartnerState != ComparePartner::None)
            return S_OK;
        auto topology = FrameTopology();
        if (topology == nullptr)
            return E_POINTER;
        // Copied before the frame hands the partner out: once it has, nothing may fail before the
        // partner is held or given back.
        std::u16string tag = systemTag == nullptr ? std::u16string() : std::u16string(systemTag, SysStringLen(systemTag));
        ComPtr<IUnknown> partner;
        HRESULT hr = topology->GetDtmForSystemTag(systemTag, partner.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (partner == nullptr)
            return S_OK;
        // The frame's loop ran in that call: a partner taken meanwhile, or a DTM that may no longer
        // compare, gives this one back at once, as the frame handed it out.
        if (!MayCompare(m) || m.comparePartnerState != ComparePartner::None) {
            VARIANT_BOOL released = VARIANT_FALSE;
            hr = topology->ReleaseDtmForSystemTag(systemTag, &released);
            if (FAILED(hr))
                return hr;
            return MayCompare(m) ? S_OK : S_FALSE;
        }
        m.comparePartnerTag = std::move(tag);
        m.comparePartner.Reset();
        if (FAILED(partner.As(&m.comparePartner)) || m.comparePartner == nullptr) {
            // A partner that cannot be compared goes back at once; whether the frame took it
            // back changes nothing here.
            VARIANT_BOOL released = VARIANT_FALSE;
            return topology->ReleaseDtmForSystemTag(systemTag, &released);
        }
        m.comparePartnerState = ComparePartner::Held;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::Compare(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!MayCompare(m))
            return S_FALSE;
        if (m.comparePartnerState != ComparePartner::Held)
            return S_OK;
        if (m.comparePartner == nullptr)
            return E_POINTER;
        auto own = Query<IParameterAttributes>();
        if (own == nullptr)
            return E_POINTER;
        const Comparing running(m.comparesRunning);
        const ComPtr<IParameterAttributes> partner = m.comparePartner;  // held across the calls out
        const HRESULT hr = CompareDataSets(partner.Get(), own.Get());
        if (FAILED(hr))
            return hr;
        *result = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::ReleaseCompare(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!MayCompare(m))
            return S_FALSE;
        if (m.comparePartnerState != ComparePartner::Held || m.comparesRunning > 0)
            return S_OK;
        auto topology = FrameTopology();
        if (topology == nullptr)
            return E_POINTER;
        const ScopedBstr tag(m.comparePartnerTag.value_or(std::u16string()));
        // Given back in a state of its own: the frame's loop runs in the call, and a ReleaseCompare,
        // InitCompare or Compare made there finds no partner to give back, room for another, or
        // one to compare with. Only this call's answer moves the partner on.
        m.comparePartnerState = ComparePartner::GivingBack;
        const HRESULT hr = topology->ReleaseDtmForSystemTag(tag.Get(), result);
        if (SUCCEEDED(hr) && *result == VARIANT_TRUE) {
            m.comparePartner.Reset();
            m.comparePartnerState = ComparePartner::None;
            return S_OK;
        }
        // Kept by the frame, or the call failed: the DTM holds it still.
        m.comparePartnerState = ComparePartner::Held;
        return FAILED(hr) ? hr : S_OK;
    }, result);
}

HRESULT FdtServicesPart::VerifyParameters(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
