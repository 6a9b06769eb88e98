#include "dataset/validation.h"

#include <cmath>
#include <string_view>

#include "dataset/state_flags.h"
#include "dataset/toolkit_messages.h"
#include "interfaces/IParameterAccess.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/enum_list.h"
#include "xml/variant_convert.h"
#include "xml/variant_equal.h"

namespace k7140 {

namespace {

constexpr VARTYPE kTextList = VT_ARRAY | VT_BSTR;

std::u16string_view EntryText(BSTR entry)
{
    return entry == nullptr ? std::u16string_view() : std::u16string_view(entry, SysStringLen(entry));
}

// The validity of a candidate by the record's value kind; a failure for texts or kinds
// that cannot be judged.
HRESULT IsValueValid(const DataSetRecord& record, const VARIANT& candidate, bool* valid)
{
    const VARTYPE vartype = record.VarType();
    switch (record.ValueKind()) {
    case kValuePlain: {
        if (vartype == VT_BSTR || vartype == VT_BOOL || vartype == (VT_ARRAY | VT_UI1)) {
            *valid = true;
            return S_OK;
        }
        if (IsVariantEqual(record.Minimum(), record.Maximum())) {
            *valid = true;  // no range
            return S_OK;
        }
        ScopedVariant value, minimum, maximum;
        *valid = SUCCEEDED(VariantChangeType(value.Receive(), &candidate, 0, VT_R8)) &&
                 SUCCEEDED(VariantChangeType(minimum.Receive(), &record.Minimum(), 0, VT_R8)) &&
                 SUCCEEDED(VariantChangeType(maximum.Receive(), &record.Maximum(), 0, VT_R8)) &&
                 minimum.Get().dblVal <= value.Get().dblVal && value.Get().dblVal <= maximum.Get().dblVal;
        return S_OK;
    }
    case kValueEnumeration: {
        const VARIANT& texts = record.EnumTexts();
        if (texts.vt != kTextList)
            return E_FAIL;
        ScopedVariant value(candidate);
        *valid = SUCCEEDED(ConvertVariantType(value.AsInput(), value.AsInput(), vartype)) &&
                 SUCCEEDED(ConvertVariantType(value.AsInput(), value.AsInput(), VT_I4)) &&
                 GetEnumEntryByValue(texts.vt, texts.parray, value.Get().lVal, nullptr, nullptr);
        return S_OK;
    }
    case kValueBitEnumeration: {
        BOOL bitsValid = FALSE;
        const HRESULT hr = IsBitEnumerationValueValid(record, candidate, &bitsValid);
        if (FAILED(hr))
            return hr;
        *valid = bitsValid != FALSE;
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

// The translated text of the invalid-data-set message, or the English one.
std::u16string InvalidParametersText(IUnknown* dtm)
{
    ScopedBstr text;
    GetToolkitMessage(dtm, kMessageInvalidParameters, text.Receive());
    return std::u16string(text.View());
}

}  // namespace

bool GetEnumEntryByValue(VARTYPE textsType, SAFEARRAY* texts, LONG value, ULONG* index, std::u16string* text)
{
    if (textsType != kTextList || texts == nullptr || SafeArrayGetDim(texts) != 1)
        return false;
    LONG lower = 0;
    if (FAILED(SafeArrayGetLBound(texts, 1, &lower)))
        return false;
    const ULONG count = texts->rgsabound[0].cElements;
    if (count == 0)
        return false;
    // Every element, from the lower bound for the element count, whatever the lower bound.
    for (ULONG i = 0; i < count; ++i) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(texts, &data)))
            return false;
        ScopedBstr entry(EntryText(static_cast<BSTR*>(data)[i]));
        if (FAILED(SafeArrayUnaccessData(texts)))
            return false;
        std::u16string_view entryText;
        if (ParseEnumEntry(entry.View(), &entryText) == value) {
            if (index != nullptr)
                *index = static_cast<ULONG>(lower) + i;
            if (text != nullptr)
                *text = entryText;
            return true;
        }
    }
    return false;
}

HRESULT IsBitEnumerationValueValid(const DataSetRecord& record, const VARIANT& value, BOOL* valid)
{
    ScopedVariant number;
    HRESULT hr = VariantChangeType(number.Receive(), &value, 0, VT_UI4);
    if (FAILED(hr))
        return hr;
    if (record.EnumTexts().vt != kTextList)
        return E_INVALIDARG;
    SAFEARRAY* texts = record.EnumTexts().parray;
    if (texts == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(texts) != 1)
        return E_INVALIDARG;
    ULONG mask = 0;
    const ULONG count = texts->rgsabound[0].cElements;
    if (count > 0) {
        void* data = nullptr;
        hr = SafeArrayAccessData(texts, &data);
        if (FAILED(hr))
            return hr;
        for (ULONG i = 0; i < count; ++i)
            mask |= static_cast<ULONG>(ParseEnumEntry(EntryText(static_cast<BSTR*>(data)[i]), nullptr));
        hr = SafeArrayUnaccessData(texts);
        if (FAILED(hr))
            return hr;
    }
    *valid = (number.Get().ulVal & ~mask) == 0 ? 1 : 0;
    return S_OK;
}

HRESULT CheckParameterValue(const DataSet& data, ULONG id, const VARIANT& candidate, LONG* flags)
{
    if (flags == nullptr)
        return E_INVALIDARG;
    *flags = static_cast<LONG>(kFlagNotAvailable);
    const DataSetRecord* record = LookupRecord(data, id);
    if (record == nullptr)
        return E_INVALIDARG;
    DWORD word = record->StateFlags();
    *flags = static_cast<LONG>(word);
    if ((word & kFlagNotAvailable) != 0)
        return S_OK;  // exempt from the check
    bool valid = false;
    const HRESULT hr = IsValueValid(*record, candidate, &valid);
    if (FAILED(hr))
        return hr;
    word = valid ? (word & ~kFlagInvalid) : (word | kFlagInvalid);
    if (!IsVariantEqual(candidate, record->Value()))
        word |= kFlagDiffersFromDevice;
    else if (record->Kind() == kKindInternal)
        word &= ~kFlagDiffersFromDevice;  // a device parameter keeps 0x02: the device may still differ
    *flags = static_cast<LONG>(word);
    return S_OK;
}

HRESULT StoreParameterValue(ParameterContext& context, ULONG id, const VARIANT& value, VARIANT_BOOL* stored)
{
    if (stored == nullptr)
        return E_INVALIDARG;
    *stored = VARIANT_FALSE;
    LONG flags = 0;
    HRESULT hr = CheckParameterValue(context.data, id, value, &flags);
    if (FAILED(hr))
        return hr;
    DataSetRecord* record = LookupRecord(context.data, id);
    if (record == nullptr)
        return E_INVALIDARG;
    record->SetStateFlags(static_cast<DWORD>(flags));
    auto access = QueryDtm<IParameterAccess2>(context.dtm);
    if (!access)
        return E_POINTER;
    hr = access->SetParameterValue(id, value);
    if (FAILED(hr))
        return hr;  // the flags stay written
    *stored = VARIANT_TRUE;
    return S_OK;
}

HRESULT VerifyDataSet(ParameterContext& context, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_INVALIDARG;
    *valid = VARIANT_FALSE;
    bool anyInvalid = false;
    for (LONG i = 0; i < context.data.Count(); ++i) {
        const DataSetRecord& record = context.data.RecordAt(i);
        LONG flags = 0;
        CheckParameterValue(context.data, static_cast<ULONG>(record.Id()), record.Value(), &flags);
        if ((static_cast<DWORD>(flags) & kFlagInvalid) == 0 || anyInvalid)
            continue;
        anyInvalid = true;
        ReportTextToDtm(context.dtm, InvalidParametersText(context.dtm));
    }
    *valid = anyInvalid ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

}  // namespace k7140
