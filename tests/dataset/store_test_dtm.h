// A small stand-in for the DTM object around a hand-made data set: the parameter
// interfaces of the data set, and recording fakes of the user-interface services, the
// audit trail, the reporter, the translation source and the synchronous device access.
// Every effect the data set has on them is written to one log, so tests can check order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dataset/parameter_access_impl.h"
#include "dataset/state_flags.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "interfaces/ITranslationSource.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"

namespace k7140::test {

// Ids of the hand-made data set.
inline constexpr ULONG kTag = 1;           // DTM-internal VT_BSTR "A", saved
inline constexpr ULONG kByteValue = 10;    // device VT_UI1 0..100, value 5, flags 0x31
inline constexpr ULONG kRealValue = 11;    // device VT_R4 0..100, value 1
inline constexpr ULONG kUnit = 20;         // device VT_UI2 enumeration 1001/1002, value 1001, unit parameter
inline constexpr ULONG kBits = 30;         // device VT_UI4 bit enumeration 1, 2, 8, value 1
inline constexpr ULONG kBytes = 40;        // DTM-internal VT_ARRAY|VT_UI1
inline constexpr ULONG kLive = 50;         // device VT_I4, not saved with the data set
inline constexpr ULONG kUnavailable = 60;  // device VT_UI1 0..10 with 0x08
inline constexpr ULONG kReadOnly = 70;     // device VT_UI1, readable only (0x10)
inline constexpr ULONG kInternalNumber = 80;  // DTM-internal VT_I4, no range
inline constexpr ULONG kMissing = 999;

// The log that hooks and fakes write to.
std::vector<std::string>& EffectLog();

class StoreTestDtm : public ComObjectRoot,
                     public ParameterAccessImpl,
                     public DispatchImpl<IUserInterfaceServices>,
                     public DispatchImpl<IAuditTrail>,
                     public DispatchImpl<IServiceCommand>,
                     public DispatchImpl<ITranslationSource>,
                     public DispatchImpl<ISyncDeviceCommunication> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();

    HRESULT FinalConstruct();

    // What the fakes do.
    LONG state = 5;
    HRESULT broadcastResult = S_OK;
    std::u16string translation;  // empty: no translation
    bool answerServices = true;
    bool answerAudit = true;
    // >= 0: a synchronous read answers this value, through SetTransferResult, or to an online
    // read's caller alone.
    LONG deviceValue = -1;
    std::vector<ULONG> unitParameters{kUnit};
    std::vector<ULONG> previousUnits{0};
    // With real relations, a stored change runs the relation interpreter and the device
    // rules (as the device class does) instead of only logging "relations <id> mask <m>".
    bool realRelations = false;
    bool onlineUploadRunning = false;

    // What the fakes saw.
    struct AuditEntry {
        bool descriptorNull = false;
        std::u16string name, from, to;
    };
    std::vector<AuditEntry> audits;
    std::vector<std::u16string> reports;
    std::vector<std::pair<ULONG, ULONG>> notifications;  // code, parameter id (or the VT_UI4 data)
    std::vector<VARTYPE> notificationCodeTypes;
    std::vector<ScopedVariant> notificationData;
    std::vector<std::u16string> messages;
    std::vector<ULONG> finishedTransfers;
    LONG modifiedCalls = 0;
    bool transferStopRequested = false;
    std::vector<bool> bulkUpdates;  // each SetBulkUpdate, in order

    // The notifications of one code, by the parameter id they name.
    std::vector<ULONG> NotifiedIds(ULONG code) const;

    // ParameterAccessImpl
    HRESULT RunParameterExpressions(ULONG id, ULONG mask) override;
    HRESULT SetBulkUpdate(VARIANT_BOOL bulk) override;

    // IUserInterfaceServices
    HRESULT GetFunctionEntries(BSTR*) override { return E_NOTIMPL; }
    HRESULT RegisterUserInterfaceRequest(BSTR, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetDtmState(LONG) override { return E_NOTIMPL; }
    HRESULT BroadcastMessage(VARIANT code, BSTR text, VARIANT data) override;
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override;
    HRESULT CloseUserInterface(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OpenUserInterface(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT EnableFunction(LONG, BOOL) override { return E_NOTIMPL; }
    HRESULT ShowUserMessage(BSTR, BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT BroadcastMessageCode(ULONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT BroadcastNotificationCode(ULONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetFunctionText(LPCSTR, LONG, LPCSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT CountFunctionViews(LONG, LONG, ULONG*) override { return E_NOTIMPL; }

    // IAuditTrail
    HRESULT SetAuditTrailActive(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SendAuditTrailEvent(BSTR) override { return E_NOTIMPL; }
    HRESULT SendDeviceStatusEvent(BSTR, VARIANT, VARIANT, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT SendFunctionEvent(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo) override;

    // IServiceCommand
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override;

    // ITranslationSource
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override;
    HRESULT GetLanguageCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetLanguageLcid(LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadTranslationDocument(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HasTranslation(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

    // ISyncDeviceCommunication
    HRESULT ReadParameterSync(VARIANT id, VARIANT_BOOL* done) override;
    HRESULT WriteParameterSync(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;

protected:
    IUnknown* ParameterOwner() override { return static_cast<IParameterAccess2*>(this); }
    HRESULT SendReadAndWait(ULONG id, DeviceTransfer* transfer) override;
    LONG ParameterOwnerState() override { return state; }
    UnitMemory ParameterUnitMemory() override { return {&unitParameters, &previousUnits}; }
    HRESULT NotifyParameterChanged(LONG flag) override;
    void TransferFinished(ULONG id) override { finishedTransfers.push_back(id); }
    void RequestTransferStop() override { transferStopRequested = true; }
    bool OnlineUploadRunning() override { return onlineUploadRunning; }
    HRESULT ApplyDeviceRules(IParameterAccess2* access) override;
    const RelationRules* ParameterRelationRules() override;
};

// Creates the object with the hand-made data set, or with the real catalogue and the
// device class's unit parameters 420, 877 and 995; the log is emptied.
using StoreTestDtmPtr = ComPtr<ComObject<StoreTestDtm>>;
StoreTestDtmPtr CreateStoreTestDtm(bool realCatalogue = false);

// An enumeration list of texts "number;text".
VARIANT MakeEnumTexts(std::initializer_list<const char16_t*> entries, LONG lowerBound = 0);

// Hooks that write "hook<type> <id>" to the log; the failing ones answer E_FAIL.
HRESULT LoggingHook5(IParameterAccess2* access, ULONG id);
HRESULT LoggingHook6(IParameterAccess2* access, ULONG id);
HRESULT LoggingHook3(IParameterAccess2* access, ULONG id);
HRESULT LoggingHook4(IParameterAccess2* access, ULONG id);
HRESULT FailingHook(IParameterAccess2* access, ULONG id);

}  // namespace k7140::test
