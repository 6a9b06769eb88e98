// For an IParameterAccess2 that offers only its COM slots (a proxy in another apartment, a
// stand-in DTM): the native forms behind them, which only the DTM's own code in its own
// apartment calls, answer E_NOTIMPL.
#pragma once

#include "interfaces/IParameterAccess.h"

namespace k7140 {

// Base is IParameterAccess2 or a class that implements part of it.
template <class Base>
class ComOnlyParameterAccess : public Base {
public:
    using Base::Base;

    HRESULT ReadDeviceParameter(ULONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WriteDeviceParameter(ULONG, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetParameterInfo(ULONG, VARIANT*, BSTR*, VARTYPE*, VARIANT*, VARIANT*, VARIANT*, LONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetTransferResult(VARIANT_BOOL, ULONG, VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT SetParameterAddress(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParameterAddress(ULONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValueAndFlags(ULONG, VARIANT*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetParameterValue(ULONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValue(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParameterKind(ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT ReadDeviceParameterAndWait(ULONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ApplyParameterValue(ULONG, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetRecordCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetRecordIdAt(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT RunParameterExpressions(ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT ApplyUpdateExpression(ULONG, BSTR) override { return E_NOTIMPL; }
};

}  // namespace k7140
