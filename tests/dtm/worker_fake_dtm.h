// A stand-in for the DTM object as its worker sees it: state control, parameter access,
// service commands, connection control and the broadcasts to the user interfaces, with
// hooks for the test to act inside a call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dtm/com_only_parameter_access.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"

namespace k7140::test {

class FakeDtm : public ComObjectRoot,
                public DispatchImpl<IStateControl>,
                public ComOnlyParameterAccess<DispatchImpl<IParameterAccess2>>,
                public DispatchImpl<IServiceCommand>,
                public DispatchImpl<IConnectionControl>,
                public DispatchImpl<IUserInterfaceServices> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<FakeDtm, IStateControl>(),
            {&IParameterAccess2::kIid, nullptr, &FakeDtm::AskedForParameterAccess},
            InterfaceEntry<FakeDtm, IParameterAccess, IParameterAccess2>(),
            InterfaceEntry<FakeDtm, IServiceCommand>(),
            InterfaceEntry<FakeDtm, IConnectionControl>(),
            InterfaceEntry<FakeDtm, IUserInterfaceServices>(),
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

    // Runs each time IParameterAccess2 is asked for, as a proxy's call out would let the
    // apartment serve calls that wait.
    std::function<void()> onAskForParameterAccess;

    LONG state = 9;
    std::vector<LONG> states;
    std::u16string systemTag = u"TT-101";
    std::function<VARIANT_BOOL()> upload = [] { return VARIANT_TRUE; };
    VARIANT_BOOL cancelAnswer = VARIANT_TRUE;
    int cancels = 0;
    int stopMarks = 0;
    VARIANT_BOOL connectAnswer = VARIANT_TRUE;

    // Device reads the cyclic reads start: each id in order; `read` answers them.
    std::vector<ULONG> reads;
    std::function<HRESULT(ULONG id, VARIANT_BOOL* started)> read = [](ULONG, VARIANT_BOOL* started) {
        *started = VARIANT_TRUE;
        return S_OK;
    };
    // The data set's values by id; another id answers E_INVALIDARG.
    std::map<ULONG, ScopedVariant> values;
    // Host notifications broadcast: the code and the parameter id of the notification array.
    std::vector<std::pair<ULONG, ULONG>> notifications;

    static HRESULT AskedForParameterAccess(void* object, void** out)
    {
        auto* self = static_cast<FakeDtm*>(object);
        if (self->onAskForParameterAccess)
            self->onAskForParameterAccess();
        auto* access = static_cast<IParameterAccess2*>(self);
        access->AddRef();
        *out = access;
        return S_OK;
    }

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
    HRESULT ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started) override
    {
        reads.push_back(id.ulVal);
        return read(id.ulVal, started);
    }
    HRESULT WriteDeviceParameter(VARIANT, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetParameterInfo(VARIANT, VARIANT*, BSTR*, VARTYPE*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetTransferResult(VARIANT_BOOL, VARIANT, VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterAddress(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValueAndFlags(VARIANT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterValue(VARIANT id, VARIANT* value) override
    {
        const auto found = values.find(id.ulVal);
        return found == values.end() ? E_INVALIDARG : VariantCopy(value, found->second.ptr());
    }
    HRESULT SetParameterValue(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetParameterAddress(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParameterKind(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT InitNewParameterData(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SaveParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReadDeviceParameterAndWait(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ApplyParameterValue(VARIANT, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }

    // IUserInterfaceServices: the broadcasts are recorded; the rest is not used by the worker.
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override
    {
        ULONG id = 0;
        if (data.vt == (VT_ARRAY | VT_VARIANT)) {
            LONG index = 0;
            ScopedVariant first;
            if (SUCCEEDED(SafeArrayGetElement(data.parray, &index, first.Receive())) && first.type() == VT_UI4)
                id = first.Get().ulVal;
        }
        notifications.emplace_back(code.vt == VT_I4 ? static_cast<ULONG>(code.lVal) : 0, id);
        return S_OK;
    }
    HRESULT GetFunctionEntries(BSTR*) override { return E_NOTIMPL; }
    HRESULT RegisterUserInterfaceRequest(BSTR, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetDtmState(LONG) override { return E_NOTIMPL; }
    HRESULT BroadcastMessage(VARIANT, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT CloseUserInterface(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OpenUserInterface(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT EnableFunction(LONG, BOOL) override { return E_NOTIMPL; }
    HRESULT ShowUserMessage(BSTR, BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT BroadcastMessageCode(ULONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT BroadcastNotificationCode(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetFunctionText(LPCSTR, LONG, LPCSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT CountFunctionViews(LONG, LONG, ULONG*) override { return E_NOTIMPL; }
};

}  // namespace k7140::test
