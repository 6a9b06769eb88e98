#include "pages/reset_page.h"

#include "interfaces/IParameterAttributes.h"

namespace k7140 {

namespace {

constexpr LONG kResetCommand = 363;  // phys_FACTORY_RESET
constexpr LONG kDiagnosis = 348;     // phys_DIAGNOSIS
constexpr USHORT kWarmStart = 2506;
constexpr LONG kWarmStartCarriedOut = 0x800;  // "New start-up (warm startup) carried out."
constexpr LONG kValueField = 0x80;
constexpr LONG kResetCommandRow = 0;

const bool kJoined[] = {JoinObjectMap<Page_reset>()};

// The shown value as a 16-bit number; none when it is no number.
bool AsWord(const VARIANT& value, USHORT* word)
{
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &value, 0, VT_I4)))
        return false;
    *word = static_cast<USHORT>(number.Get().lVal);
    return true;
}

}  // namespace

HRESULT Page_reset::ApplyParameterById(LONG parameterId)
{
    const WriteScope writing(*this);
    ScopedVariant kept;
    ReadParameterDisplayByID(parameterId, kept.Receive());  // what the user chose, for afterwards
    const LONG row = FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    bool applied = false;
    if ((Map()[row].stateFlags & kRowUnavailable) == 0) {
        const HRESULT hr = ApplyShownValue(parameterId, row, writing.Since(), &applied);
        if (FAILED(hr))
            return hr;
    }
    if (parameterId != kResetCommand)
        return S_OK;
    USHORT command = 0;
    return AfterResetCommand(applied && AsWord(kept.Get(), &command) && command == kWarmStart, writing.Since());
}

HRESULT Page_reset::ApplyShownValue(LONG parameterId, LONG row, unsigned since, bool* applied)
{
    ComPtr<IParameterAccess2> access = DtmInterface<IParameterAccess2>();
    if (!access)
        return E_POINTER;
    LONG dtmFlags = 0;
    HRESULT hr = GetParameterState(parameterId, &dtmFlags);
    if (FAILED(hr))
        return hr;
    if ((Map()[row].stateFlags & kRowEditable) == 0 || (dtmFlags & kRowEditable) == 0)
        return S_OK;
    ScopedVariant value;
    if (FAILED(hr = ReadParameterDisplayByID(parameterId, value.Receive())))
        return hr;
    VARIANT_BOOL valid = VARIANT_FALSE;
    ValidateParameterById(parameterId, &valid);
    if (valid == VARIANT_FALSE)
        return S_OK;
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(hr = access->ApplyParameterValue(ScopedVariant(static_cast<ULONG>(parameterId)).Get(), value.Get(), &done)))
        return hr;
    if (done == VARIANT_FALSE)
        return S_OK;
    *applied = true;
    return TakeWrittenValue(parameterId, since);
}

// The warm start is marked only when the device was written with it; the command goes back
// to "No function" in any case, without a device access. A command the user chose while the
// last one was written stays shown (the write's end judges it against "No function").
HRESULT Page_reset::AfterResetCommand(bool warmStartApplied, unsigned since)
{
    if (warmStartApplied) {
        ScopedVariant diagnosis, bits;
        if (SUCCEEDED(GetDtmValue(kDiagnosis, diagnosis.Receive())) &&
            SUCCEEDED(VariantChangeType(bits.Receive(), diagnosis.ptr(), 0, VT_UI4))) {
            bits.Set(static_cast<ULONG>(bits.Get().ulVal | kWarmStartCarriedOut));
            SetDtmValue(kDiagnosis, bits.Get());
        }
    }
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return S_OK;
    attributes->SetParameterAttribute(ScopedVariant(kResetCommand).Get(), ScopedVariant(kValueField).Get(),
                                      ScopedVariant(LONG{0}, VT_UI2).Get());
    if (EditedSince(kResetCommand, since))
        return S_OK;
    return RefreshParameter(kResetCommandRow);
}

}  // namespace k7140
