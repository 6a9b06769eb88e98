// A stand-in for the DTM object as its worker sees it: state control, parameter access,
// service commands and connection control, with hooks for the test to act inside a call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dtm/com_only_parameter_access.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/bstr.h"
#include "platform/com/com_object.h"

namespace k7140::test {

class FakeDtm : public ComObjectRoot,
                public DispatchImpl<IStateControl>,
                public ComOnlyParameterAccess<DispatchImpl<IParameterAccess2>>,
                public DispatchImpl<IServiceCommand>,
                public DispatchImpl<IConnectionControl> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<FakeDtm, IStateControl>(),
            InterfaceEntry<FakeDtm, IParameterAccess2>(),
            InterfaceEntry<FakeDtm, IParameterAccess, IParameterAccess2>(),
            InterfaceEntry<FakeDtm, IServiceCommand>(),
            InterfaceEntry<FakeDtm, IConnectionControl>(),
        };
        return map;
    }
    static ComPtr<IStateControl> Create(FakeDtm** fake)
    {
        ComObject<FakeDtm>* object = nullptr;
        ComObject<FakeDtm>::CreateInstance(&object);
        *fake = object;
        ComPtr<IStateControl> result;
        result.Attach(static_cast<IStateControl*>(object));
        return result;
    }

    LONG state = 9;
    std::vector<LONG> states;
    std::u16string systemTag = u"TT-101";
    std::function<VARIANT_BOOL()> upload = [] { return VARIANT_TRUE; };
    VARIANT_BOOL cancelAnswer = VARIANT_TRUE;
    int cancels = 0;
    int stopMarks = 0;
    VARIANT_BOOL connectAnswer = VARIANT_TRUE;

    // IStateControl
    HRESULT SetState(ULONG s) override
    {
        state = static_cast<LONG>(s);
        states.push_back(state);
        return S_OK;
    }
    HRESULT GetState(LONG* s) override
    {
        *s = state;
        return S_OK;
    }
    HRESULT NotifyAllVariant(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetLanguage(LONG*) override { return E_NOTIMPL; }
    HRESULT GetSystemTag(BSTR* tag) override
    {
        *tag = SysAllocStringLen(systemTag.data(), static_cast<UINT>(systemTag.size()));
        return S_OK;
    }
    HRESULT NotifyAll(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT LoadResourceText(LPCSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT PublishState() override { return S_OK; }
    HRESULT InitializeChannels() override { return S_OK; }
    HRESULT ReleaseAllChannels() override { return S_OK; }
    HRESULT OnChannelsInitialized() override { return S_OK; }
    HRESULT OnChannelsReleased() override { return S_OK; }

    // IServiceCommand
    HRESULT ExecuteCommand(VARIANT command, VARIANT) override
    {
        stopMarks += command.vt == VT_UI4 && command.ulVal == 48 ? 1 : 0;
        return S_OK;
    }

    // IConnectionControl
    HRESULT ConnectDevice(VARIANT_BOOL* started) override
    {
        *started = connectAnswer;
        return S_OK;
    }
    HRESULT DisconnectDevice(VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return S_OK;
    }

    // IParameterAccess2: the transfer and its cancel; the rest is not used by the worker.
    HRESULT UploadDataSet(BSTR, VARIANT_BOOL* done) override
    {
        *done = upload();
        return S_OK;
    }
    HRESULT DownloadDataSet(BSTR, VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT CancelTransfer(VARIANT_BOOL* done) override
    {
        ++cancels;
        *done = cancelAnswer;
        return S_OK;
    }
    // The native forms of the same names stay visible beside the COM slots below.
    using ComOnlyParameterAccess::ReadDeviceParameter;
    using ComOnlyParameterAccess::WriteDeviceParameter;
    using ComOnlyParameterAccess::GetParameterInfo;
    using ComOnlyParameterAccess::SetTransferResult;
    using ComOnlyParameterAccess::GetParameterAddress;
    using ComOnlyParameterAccess::SetParameterValueAndFlags;
    using ComOnlyParameterAccess::GetParameterValue;
    using ComOnlyParameterAccess::SetParameterValue;
    using ComOnlyParameterAccess::SetParameterAddress;
    using ComOnlyParameterAccess::GetParameterKind;
    using ComOnlyParameterAccess::ReadDeviceParameterAndWait;
    using ComOnlyParameterAccess::ApplyParameterValue;
    HRESULT ReadDeviceParameter(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WriteDeviceParameter(VARIANT, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetParameterInfo(VARIANT, VARIANT*, BSTR*, VARTYPE*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetTransferResult(VARIANT_BOOL, VARIANT, VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterAddress(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValueAndFlags(VARIANT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterValue(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValue(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetParameterAddress(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParameterKind(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT InitNewParameterData(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SaveParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReadDeviceParameterAndWait(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ApplyParameterValue(VARIANT, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

}  // namespace k7140::test
