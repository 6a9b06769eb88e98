#include "dtm/interface_proxies.h"

#include "dtm/com_only_parameter_access.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtContainer.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "interfaces/IUserInterfaceServices.h"
#include "interfaces/IWorkerThread.h"
#include "platform/com/com_boundary.h"
#include "platform/com/marshal_proxy.h"

namespace k7140 {
namespace {

class WorkerThreadProxy : public DualInterfaceProxy<IWorkerThread> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT Execute(VARIANT code, VARIANT data, VARIANT* result) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IWorkerThread::Execute, code, data, result);
        }, result);
    }
    HRESULT Run() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IWorkerThread::Run);
        });
    }
    HRESULT SetTimer(VARIANT period) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IWorkerThread::SetTimer, period);
        });
    }
};

class StateControlProxy : public DualInterfaceProxy<IStateControl> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT SetState(ULONG state) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::SetState, state);
        });
    }
    HRESULT GetState(LONG* state) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::GetState, state);
        }, state);
    }
    HRESULT NotifyAllVariant(VARIANT code, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::NotifyAllVariant, code, data);
        });
    }
    HRESULT GetLanguage(LONG* lcid) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::GetLanguage, lcid);
        }, lcid);
    }
    HRESULT GetSystemTag(BSTR* tag) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::GetSystemTag, tag);
        }, tag);
    }
    HRESULT NotifyAll(ULONG code, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::NotifyAll, code, data);
        });
    }
    HRESULT LoadResourceText(LPCSTR textOrId, BSTR* text) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::LoadResourceText, textOrId, text);
        }, text);
    }
    HRESULT PublishState() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::PublishState);
        });
    }
    HRESULT InitializeChannels() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::InitializeChannels);
        });
    }
    HRESULT ReleaseAllChannels() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::ReleaseAllChannels);
        });
    }
    HRESULT OnChannelsInitialized() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::OnChannelsInitialized);
        });
    }
    HRESULT OnChannelsReleased() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IStateControl::OnChannelsReleased);
        });
    }
};

class ServiceCommandProxy : public DualInterfaceProxy<IServiceCommand> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IServiceCommand::ExecuteCommand, command, data);
        });
    }
};

class ConnectionControlProxy : public DualInterfaceProxy<IConnectionControl> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT ConnectDevice(VARIANT_BOOL* started) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IConnectionControl::ConnectDevice, started);
        }, started);
    }
    HRESULT DisconnectDevice(VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IConnectionControl::DisconnectDevice, done);
        }, done);
    }
};

class ChannelControlProxy : public DualInterfaceProxy<IChannelControl> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT CanReleaseChannels(VARIANT_BOOL* ok) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::CanReleaseChannels, ok);
        }, ok);
    }
    HRESULT InitializeChannelObjects(VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::InitializeChannelObjects, done);
        }, done);
    }
    HRESULT NotifyChannelsOnline() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::NotifyChannelsOnline);
        });
    }
    HRESULT ReleaseChannels(VARIANT_BOOL* released) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::ReleaseChannels, released);
        }, released);
    }
    HRESULT NotifyChannels(VARIANT code, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::NotifyChannels, code, data);
        });
    }
    HRESULT GetChannelObject(VARIANT* key, IUnknown** object) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::GetChannelObject, key, object);
        }, object);
    }
    HRESULT InitNewChannels(VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::InitNewChannels, done);
        }, done);
    }
    HRESULT LoadChannels(IUnknown* stream, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::LoadChannels, stream, done);
        }, done);
    }
    HRESULT SaveChannels(IUnknown* stream, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::SaveChannels, stream, done);
        }, done);
    }
    HRESULT GetChannelReferences(BSTR* document) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IChannelControl::GetChannelReferences, document);
        }, document);
    }
};

class QuortexProxy : public DualInterfaceProxy<IQuortex_6620_Revision_2> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT GetLockState(LONG* locked) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IQuortex_6620_Revision_2::GetLockState, locked);
        }, locked);
    }
    HRESULT OnlineParamUpload() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IQuortex_6620_Revision_2::OnlineParamUpload);
        });
    }
    HRESULT StopOnlineParamUpload() override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IQuortex_6620_Revision_2::StopOnlineParamUpload);
        });
    }
};

class OnlineParameterAccessProxy : public DualInterfaceProxy<IOnlineParameterAccess> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT ReadOnlineValue(VARIANT id, VARIANT* value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IOnlineParameterAccess::ReadOnlineValue, id, value);
        }, value);
    }
    HRESULT WriteOnlineValue(VARIANT id, VARIANT value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IOnlineParameterAccess::WriteOnlineValue, id, value);
        });
    }
};

class DeviceCheckAccessProxy : public DualInterfaceProxy<IDeviceCheckAccess> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT ReadForDeviceCheck(VARIANT ticket, VARIANT id, VARIANT* value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IDeviceCheckAccess::ReadForDeviceCheck, ticket, id, value);
        }, value);
    }
    HRESULT GiveDeviceCheckVerdict(VARIANT ticket, VARIANT verdict, VARIANT deviceText) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IDeviceCheckAccess::GiveDeviceCheckVerdict, ticket, verdict, deviceText);
        });
    }
};

// The COM slots of IParameterAccess2 cross; its native forms answer E_NOTIMPL through a proxy.
class ParameterAccessProxy
    : public InterfaceProxy<IParameterAccess2, ComOnlyParameterAccess<DispatchImpl<IParameterAccess2>>> {
    using P = IParameterAccess;
    using P2 = IParameterAccess2;

public:
    using InterfaceProxy::InterfaceProxy;
    // The native forms of the same names stay visible beside the COM slots overridden here.
    using InterfaceProxy::ReadDeviceParameter;
    using InterfaceProxy::WriteDeviceParameter;
    using InterfaceProxy::GetParameterInfo;
    using InterfaceProxy::SetTransferResult;
    using InterfaceProxy::GetParameterAddress;
    using InterfaceProxy::SetParameterValueAndFlags;
    using InterfaceProxy::GetParameterValue;
    using InterfaceProxy::SetParameterValue;
    using InterfaceProxy::SetParameterAddress;
    using InterfaceProxy::GetParameterKind;
    using InterfaceProxy::ReadDeviceParameterAndWait;
    using InterfaceProxy::ApplyParameterValue;
    HRESULT ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT_BOOL*>(&P::ReadDeviceParameter, id, started);
        }, started);
    }
    HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT, VARIANT_BOOL*>(&P::WriteDeviceParameter, id, value, done);
        }, done);
    }
    HRESULT GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum, VARIANT* maximum,
                             VARIANT* defaultValue, VARIANT* stateFlags) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT*, BSTR*, VARTYPE*, VARIANT*, VARIANT*, VARIANT*, VARIANT*>(
                &P::GetParameterInfo, id, value, name, type, minimum, maximum, defaultValue, stateFlags);
        }, value, name, type, minimum, maximum, defaultValue, stateFlags);
    }
    HRESULT SetTransferResult(VARIANT_BOOL succeeded, VARIANT id, VARIANT value, BSTR errorText) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT_BOOL, VARIANT, VARIANT, BSTR>(&P::SetTransferResult, succeeded, id, value, errorText);
        });
    }
    HRESULT GetParameterAddress(VARIANT id, VARIANT* address) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT*>(&P::GetParameterAddress, id, address);
        }, address);
    }
    HRESULT SetParameterValueAndFlags(VARIANT id, VARIANT* value, VARIANT* flags) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT*, VARIANT*>(&P::SetParameterValueAndFlags, id, value, flags);
        });
    }
    HRESULT GetParameterValue(VARIANT id, VARIANT* value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT*>(&P::GetParameterValue, id, value);
        }, value);
    }
    HRESULT SetParameterValue(VARIANT id, VARIANT value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT>(&P::SetParameterValue, id, value);
        });
    }
    HRESULT SetParameterAddress(VARIANT id, VARIANT address) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT>(&P::SetParameterAddress, id, address);
        });
    }
    HRESULT GetParameterKind(VARIANT id, VARIANT* kind) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P, VARIANT, VARIANT*>(&P::GetParameterKind, id, kind);
        }, kind);
    }
    HRESULT InitNewParameterData(VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::InitNewParameterData, done);
        }, done);
    }
    HRESULT LoadParameterData(IUnknown* stream, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::LoadParameterData, stream, done);
        }, done);
    }
    HRESULT SaveParameterData(IUnknown* stream, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::SaveParameterData, stream, done);
        }, done);
    }
    HRESULT UploadDataSet(BSTR request, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::UploadDataSet, request, done);
        }, done);
    }
    HRESULT DownloadDataSet(BSTR request, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::DownloadDataSet, request, done);
        }, done);
    }
    HRESULT CancelTransfer(VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&P2::CancelTransfer, done);
        }, done);
    }
    HRESULT ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P2, VARIANT, VARIANT_BOOL*>(&P2::ReadDeviceParameterAndWait, id, done);
        }, done);
    }
    HRESULT ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward<P2, VARIANT, VARIANT, VARIANT_BOOL*>(&P2::ApplyParameterValue, id, value, done);
        }, done);
    }
};

// The COM slots of IUserInterfaceServices cross; its unsigned forms answer E_NOTIMPL through a proxy.
class UserInterfaceServicesProxy : public DualInterfaceProxy<IUserInterfaceServices> {
    using S = IUserInterfaceServices;

public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT GetFunctionEntries(BSTR* elements) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::GetFunctionEntries, elements);
        }, elements);
    }
    HRESULT RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::RegisterUserInterfaceRequest, invokeId, userInterface);
        });
    }
    HRESULT SetDtmState(LONG state) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::SetDtmState, state);
        });
    }
    HRESULT BroadcastMessage(VARIANT code, BSTR text, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::BroadcastMessage, code, text, data);
        });
    }
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::BroadcastNotification, code, data);
        });
    }
    HRESULT CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::CloseUserInterface, invokeId, closed);
        }, closed);
    }
    HRESULT OpenUserInterface(LONG functionId, VARIANT_BOOL* result) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::OpenUserInterface, functionId, result);
        }, result);
    }
    HRESULT EnableFunction(LONG functionId, BOOL enable) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::EnableFunction, functionId, enable);
        });
    }
    HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&S::ShowUserMessage, text, title, style, button);
        }, button);
    }
    HRESULT BroadcastMessageCode(ULONG, BSTR, VARIANT) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT BroadcastNotificationCode(ULONG, VARIANT) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG* button) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, button);
    }
    HRESULT GetFunctionText(LPCSTR, LONG, LPCSTR, BSTR* text) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, text);
    }
    HRESULT CountFunctionViews(LONG, LONG, ULONG* views) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, views);
    }
};

class DtmEventsProxy : public DualInterfaceProxy<IDtmEvents> {
    using E = IDtmEvents;

public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT OnParameterChanged(BSTR tag, BSTR document) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnParameterChanged, tag, document);
        });
    }
    HRESULT OnErrorMessage(BSTR tag, BSTR message) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnErrorMessage, tag, message);
        });
    }
    HRESULT OnProgress(BSTR tag, BSTR title, SHORT percentage, VARIANT_BOOL show) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnProgress, tag, title, percentage, show);
        });
    }
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnUploadFinished, invokeId, success);
        });
    }
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnDownloadFinished, invokeId, success);
        });
    }
    HRESULT OnApplicationClosed(BSTR invokeId) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnApplicationClosed, invokeId);
        });
    }
    HRESULT OnFunctionChanged(BSTR tag) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnFunctionChanged, tag);
        });
    }
    HRESULT OnChannelFunctionChanged(BSTR tag, BSTR text) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnChannelFunctionChanged, tag, text);
        });
    }
    HRESULT OnNavigation(BSTR tag, BSTR text) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnNavigation, tag, text);
        });
    }
    HRESULT OnStatusChanged(BSTR tag) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnStatusChanged, tag);
        });
    }
    HRESULT OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnOnlineStateChanged, tag, online);
        });
    }
    HRESULT OnPreparedToRelease(BSTR tag) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnPreparedToRelease, tag);
        });
    }
    HRESULT OnPreparedToReleaseCommunication(BSTR tag) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnPreparedToReleaseCommunication, tag);
        });
    }
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&E::OnInvokedFunctionFinished, invokeId, success);
        });
    }
};

class FdtContainerProxy : public DualInterfaceProxy<IFdtContainer> {
public:
    using DualInterfaceProxy::DualInterfaceProxy;
    HRESULT SaveRequest(BSTR tag, VARIANT_BOOL* result) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IFdtContainer::SaveRequest, tag, result);
        }, result);
    }
    HRESULT LockDataSet(BSTR tag, VARIANT_BOOL* result) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IFdtContainer::LockDataSet, tag, result);
        }, result);
    }
    HRESULT UnlockDataSet(BSTR tag, VARIANT_BOOL* result) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IFdtContainer::UnlockDataSet, tag, result);
        }, result);
    }
    HRESULT GetXmlSchemaPath(BSTR* path) override
    {
        return ComBoundary([&]() -> HRESULT {
            return Forward(&IFdtContainer::GetXmlSchemaPath, path);
        }, path);
    }
};

// The proxies of this copy of the code, registered and, when the code goes away, withdrawn.
// IParameterAccess crosses through the proxy of IParameterAccess2, which derives from it.
struct ProxyRow {
    const IID& iid;
    ProxyFactory factory;
};
const ProxyRow kProxies[] = {
    {IID_IWorkerThread, &MakeInterfaceProxy<WorkerThreadProxy>},
    {IID_IStateControl, &MakeInterfaceProxy<StateControlProxy>},
    {IID_IServiceCommand, &MakeInterfaceProxy<ServiceCommandProxy>},
    {IID_IConnectionControl, &MakeInterfaceProxy<ConnectionControlProxy>},
    {IID_IChannelControl, &MakeInterfaceProxy<ChannelControlProxy>},
    {IID_IQuortex_6620_Revision_2, &MakeInterfaceProxy<QuortexProxy>},
    {IID_IOnlineParameterAccess, &MakeInterfaceProxy<OnlineParameterAccessProxy>},
    {IID_IDeviceCheckAccess, &MakeInterfaceProxy<DeviceCheckAccessProxy>},
    {IID_IParameterAccess2, &MakeInterfaceProxy<ParameterAccessProxy>},
    {IID_IParameterAccess, &MakeInterfaceProxy<ParameterAccessProxy>},
    {IID_IUserInterfaceServices, &MakeInterfaceProxy<UserInterfaceServicesProxy>},
    {IID_IDtmEvents, &MakeInterfaceProxy<DtmEventsProxy>},
    {IID_IFdtContainer, &MakeInterfaceProxy<FdtContainerProxy>},
};

struct ProxySet {
    ~ProxySet()
    {
        for (const ProxyRow& row : kProxies)
            UnregisterInterfaceProxy(row.iid, row.factory);
    }
};

}  // namespace

void EnsureInterfaceProxies()
{
    static ProxySet set;
    for (const ProxyRow& row : kProxies)
        RegisterInterfaceProxy(row.iid, row.factory);
}

}  // namespace k7140
