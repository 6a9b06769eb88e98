// A stand-in for the DTM as the pages and views use it: parameters with values, state flags,
// attributes and records; the validator; the user-interface registry that calls back as the
// DTM's does (frame, state, documents folder, language), its broadcasts, the service commands
// of the cyclic reads (command 3 asks the user interface for command 32) and a translation
// source. Every call a page makes is recorded, in order. Each interface can be switched off.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterValidation.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/ITranslationSource.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"
#include "xml/translation_document.h"

namespace k7140::test {

struct FakeParameter {
    LONG id = 0;
    VARTYPE type = VT_I4;
    ScopedVariant value;       // in type
    LONG flags = 0x31;         // editable, readable and writable in the device
    LONG kind = 1;             // 1 device parameter, 0 DTM-internal
    USHORT valueKind = 0;      // 0 plain, 1 enumeration, 2 bit enumeration
    ScopedVariant enumeration; // VT_ARRAY|VT_BSTR of "value;text"
    ScopedVariant unit;        // empty, a text or the VT_UI4 id of a unit parameter
    ScopedVariant minimum;     // empty: no limit
    ScopedVariant maximum;
    std::u16string description;
    int record = 0;            // parameters of one record share a non-zero number
};

struct FakeDtmSwitches {
    bool access2 = true;
    bool attributes = true;
    bool validation = true;
    bool registry = true;
    bool services = true;
    bool serviceCommand = true;
    bool translation = true;
};

// A user interface the fake's registry keeps.
struct FakeRegistration {
    std::u16string id;
    ComPtr<IUnknown> userInterface;
    LONG flags = 0;
};

class FakeDtm : public ComObjectRoot,
                public DispatchImpl<IParameterAccess2>,
                public DispatchImpl<IParameterAttributes>,
                public DispatchImpl<IParameterValidation>,
                public DispatchImpl<IUserInterfaceRegistry>,
                public DispatchImpl<IUserInterfaceServices>,
                public DispatchImpl<IServiceCommand>,
                public DispatchImpl<ITranslationSource> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();
    // A new fake with one reference held by the caller.
    static ComPtr<ComObject<FakeDtm>> Create();
    // The fake as the page is given it.
    IUnknown* Unknown() { return static_cast<IParameterAccess*>(this); }

    // What the test sets up.
    FakeParameter& Add(LONG id, VARTYPE type, const VARIANT& value);
    FakeParameter& Parameter(LONG id);
    void SetEnumeration(LONG id, USHORT valueKind, std::initializer_list<const char16_t*> entries);
    FakeDtmSwitches switches;
    LONG state = 12;
    LONG language = 1033;
    std::u16string documentsFolder = u"C:\\Documents\\";
    ComPtr<IUnknown> frameContainer;  // handed to IPageCommands::SetFrame at registration
    // ApplyParameterValue: the answer for an id (default S_OK with done true), and whether a
    // write of a record broadcasts its other parameters first (the record is written whole).
    std::map<LONG, HRESULT> applyAnswers;
    std::map<LONG, bool> applyDeclined;
    bool broadcastSiblingsFirst = true;
    std::map<LONG, HRESULT> setValueAnswers;
    // Called inside each service command, after it is recorded and before it is carried out,
    // with its number: what the DTM and the frame do while the command waits for the worker.
    std::function<void(ULONG)> duringCommand;
    // Called inside each write of a value (ApplyParameterValue, SetParameterValue,
    // StoreParameterValue) once it is recorded, before the value is stored, with the id: what
    // the user does while the write is on its way (the DTM's value still the one before).
    std::function<void(LONG)> duringWrite;
    // Called inside each registration once its entry is in the list, before the user interface
    // is told its state: what the frame does while the DTM's registration sends to its worker.
    std::function<void()> duringRegistration;
    // Loads a translation file text and selects a language.
    bool LoadTranslation(const std::u16string& xml, LONG lcid);

    // What happened.
    std::vector<std::string> calls;
    std::vector<FakeRegistration> registered;
    std::map<std::u16string, std::vector<std::pair<ULONG, ULONG>>> cyclicReads;  // by instance id
    std::vector<ULONG> cyclicCommands;  // command 32 answers seen: number of pairs
    size_t Count(const std::string& prefix) const;
    bool Has(const std::string& call) const;
    void Clear() { calls.clear(); }

    // Broadcasts to every registered user interface, as the DTM's data set does.
    HRESULT Broadcast(ULONG code, LONG parameterId);

    // IParameterAccess
    HRESULT ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started) override;
    HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
    HRESULT GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                             VARIANT* maximum, VARIANT* defaultValue, VARIANT* stateFlags) override;
    HRESULT SetTransferResult(VARIANT_BOOL, VARIANT, VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterAddress(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterValueAndFlags(VARIANT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterValue(VARIANT id, VARIANT* value) override;
    HRESULT SetParameterValue(VARIANT id, VARIANT value) override;
    HRESULT SetParameterAddress(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParameterKind(VARIANT id, VARIANT* kind) override;
    // IParameterAccess2
    HRESULT InitNewParameterData(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SaveParameterData(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UploadDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DownloadDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CancelTransfer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done) override;
    HRESULT ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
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
    // IParameterAttributes
    HRESULT GetParameterCount(VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterIdAt(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value) override;
    HRESULT SetParameterAttribute(VARIANT id, VARIANT mask, VARIANT value) override;
    // IParameterValidation
    HRESULT CheckParameterValue(VARIANT id, VARIANT value, LONG* stateFlags) override;
    HRESULT StoreParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* stored) override;
    // IUserInterfaceRegistry
    HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) override;
    HRESULT UnregisterUserInterface(BSTR invokeId) override;
    HRESULT CloseAllUserInterfaces(VARIANT_BOOL*) override { return E_NOTIMPL; }
    LONG FindRegisteredUserInterface(BSTR) override { return -1; }
    HRESULT GetRegisteredUserInterface(LONG, BSTR*, BSTR*, LONG*, IUnknown**, LONG*) override { return E_NOTIMPL; }
    // IUserInterfaceServices
    HRESULT GetFunctionEntries(BSTR*) override { return E_NOTIMPL; }
    HRESULT RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface) override;
    HRESULT SetDtmState(LONG newState) override;
    HRESULT BroadcastMessage(VARIANT, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override;
    HRESULT CloseUserInterface(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OpenUserInterface(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT EnableFunction(LONG, BOOL) override { return E_NOTIMPL; }
    HRESULT ShowUserMessage(BSTR, BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT BroadcastMessageCode(ULONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT BroadcastNotificationCode(ULONG code, VARIANT data) override;
    HRESULT ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetFunctionText(LPCSTR, LONG, LPCSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT CountFunctionViews(LONG functionId, LONG change, ULONG* views) override
    {
        ULONG& count = functionViews[functionId];
        if (change < 0 && count > 0)
            --count;
        else if (change > 0)
            ++count;
        *views = count;
        return S_OK;
    }
    std::map<LONG, ULONG> functionViews;  // the views counted by function
    // IServiceCommand
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override;
    // ITranslationSource
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override;
    HRESULT GetLanguageCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetLanguageLcid(LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG lcid, VARIANT_BOOL* set) override;
    HRESULT LoadTranslationDocument(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HasTranslation(BSTR path, VARIANT_BOOL* found) override;

private:
    FakeParameter* Find(const VARIANT& id);
    void Record(const std::string& call);
    HRESULT Store(FakeParameter& parameter, const VARIANT& value);
    HRESULT RenewCyclicReads(const std::u16string& id);

    std::map<LONG, FakeParameter> parameters_;
    TranslationDocument translation_;
};

// The text of a value as the fake's records write it ("VT_R4 1.5", "VT_BSTR abc").
std::string DescribeValue(const VARIANT& value);

}  // namespace k7140::test
