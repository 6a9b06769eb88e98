// The DTM's access to its parameters: values, descriptions, addresses and device access
// by parameter id.
//
// IParameterAccess2 extends IParameterAccess and is the same interface pointer. Behind its
// last COM slot (ApplyParameterValue) the vtable carries the native forms that the DTM's
// own code calls directly: they take the parameter id as a number instead of a VARIANT.
// Those are not part of the COM interface and are never marshalled.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterAccess : IDispatch {
    static constexpr IID kIid = MakeGuid("{CE6184E4-3487-4976-8772-6CA65AEC8AE7}");

    virtual HRESULT ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started) = 0;
    virtual HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done) = 0;
    virtual HRESULT GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                                     VARIANT* maximum, VARIANT* defaultValue, VARIANT* stateFlags) = 0;
    virtual HRESULT SetTransferResult(VARIANT_BOOL succeeded, VARIANT id, VARIANT value, BSTR errorText) = 0;
    virtual HRESULT GetParameterAddress(VARIANT id, VARIANT* address) = 0;
    virtual HRESULT SetParameterValueAndFlags(VARIANT id, VARIANT* value, VARIANT* flags) = 0;
    virtual HRESULT GetParameterValue(VARIANT id, VARIANT* value) = 0;
    virtual HRESULT SetParameterValue(VARIANT id, VARIANT value) = 0;
    virtual HRESULT SetParameterAddress(VARIANT id, VARIANT address) = 0;
    virtual HRESULT GetParameterKind(VARIANT id, VARIANT* kind) = 0;
};
inline constexpr const IID& IID_IParameterAccess = IParameterAccess::kIid;

struct IParameterAccess2 : IParameterAccess {
    static constexpr IID kIid = MakeGuid("{CE6184E5-3487-4976-8772-6CA65AEC8AE7}");

    // The COM forms stay visible beside the native overloads below.
    using IParameterAccess::GetParameterAddress;
    using IParameterAccess::GetParameterInfo;
    using IParameterAccess::GetParameterKind;
    using IParameterAccess::GetParameterValue;
    using IParameterAccess::ReadDeviceParameter;
    using IParameterAccess::SetParameterAddress;
    using IParameterAccess::SetParameterValue;
    using IParameterAccess::SetParameterValueAndFlags;
    using IParameterAccess::SetTransferResult;
    using IParameterAccess::WriteDeviceParameter;

    virtual HRESULT InitNewParameterData(VARIANT_BOOL* done) = 0;
    virtual HRESULT LoadParameterData(IUnknown* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT SaveParameterData(IUnknown* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT UploadDataSet(BSTR requestText, VARIANT_BOOL* done) = 0;
    virtual HRESULT DownloadDataSet(BSTR requestText, VARIANT_BOOL* done) = 0;
    virtual HRESULT CancelTransfer(VARIANT_BOOL* done) = 0;
    virtual HRESULT ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done) = 0;
    virtual HRESULT ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done) = 0;

    // Not part of the COM interface: the native forms, in this vtable order.
    virtual HRESULT ReadDeviceParameter(ULONG id, VARIANT_BOOL* started) = 0;
    virtual HRESULT WriteDeviceParameter(ULONG id, VARIANT value, VARIANT_BOOL* done) = 0;
    virtual HRESULT GetParameterInfo(ULONG id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                                     VARIANT* maximum, VARIANT* defaultValue, LONG* stateFlags) = 0;
    virtual HRESULT SetTransferResult(VARIANT_BOOL succeeded, ULONG id, VARIANT value, BSTR errorText) = 0;
    virtual HRESULT SetParameterAddress(ULONG id, VARIANT address) = 0;
    virtual HRESULT GetParameterAddress(ULONG id, VARIANT* address) = 0;
    virtual HRESULT SetParameterValueAndFlags(ULONG id, VARIANT* value, LONG* flags) = 0;
    virtual HRESULT GetParameterValue(ULONG id, VARIANT* value) = 0;
    virtual HRESULT SetParameterValue(ULONG id, VARIANT value) = 0;
    virtual HRESULT GetParameterKind(ULONG id, LONG* kind) = 0;
    virtual HRESULT ReadDeviceParameterAndWait(ULONG id, VARIANT_BOOL* done) = 0;
    virtual HRESULT ApplyParameterValue(ULONG id, VARIANT value, VARIANT_BOOL* done) = 0;
    virtual HRESULT GetRecordCount(LONG* count) = 0;
    virtual HRESULT GetRecordIdAt(LONG index, LONG* id) = 0;
    // Runs the parameter's expressions: mask bit 0 its "update(" expression, bit 1 its
    // "relation(" expression.
    virtual HRESULT RunParameterExpressions(ULONG id, ULONG mask) = 0;
    // Synchronous device reads of the parameters an "update(" expression lists.
    virtual HRESULT ApplyUpdateExpression(ULONG id, BSTR expression) = 0;
};
inline constexpr const IID& IID_IParameterAccess2 = IParameterAccess2::kIid;
