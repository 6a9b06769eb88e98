#include "dtm/quortex_6620_revision_2.h"

#include "catalogue/catalogue_build.h"
#include "catalogue/device_rule_hooks.h"
#include "catalogue/relation_rules.h"
#include "dtm/diagnostic_reporter.h"
#include "interfaces/IServiceCommand.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/module_folders.h"

namespace k7140 {

DeviceClassData::DeviceClassData()
    : catalogue(TheSharedCatalogue()),
      lists(catalogue->lists),
      names(catalogue->names),
      unitParameters(catalogue->lists.unitParameters)
{
}

void DeviceClassData::Clear()
{
    previousUnits.clear();
}

std::span<const InterfaceMapEntry> Quortex_6620_Revision_2::InterfaceMap()
{
    using T = Quortex_6620_Revision_2;
    static constexpr InterfaceMapEntry map[] = {
        // the own dispatch interface, which is the object's identity
        InterfaceEntry<T, IQuortex_6620_Revision_2>(),
        InterfaceEntry<T, IDispatch, IQuortex_6620_Revision_2>(),
        // state and parameter part
        InterfaceEntry<T, IStateControl>(),
        InterfaceEntry<T, IServiceCommand>(),
        InterfaceEntry<T, IDtm>(),
        InterfaceEntry<T, IDtmInformation>(),
        InterfaceEntry<T, IDtmParameter>(),
        InterfaceEntry<T, IFdtEvents>(),
        InterfaceEntry<T, IEventSupport>(),
        InterfaceEntry<T, IParameterAccess, IParameterAccess2>(),  // one pointer for both ids
        InterfaceEntry<T, IParameterAccess2>(),
        InterfaceEntry<T, IOnlineParameterAccess>(),
        InterfaceEntry<T, IDeviceCheckAccess>(),
        InterfaceEntry<T, IParameterAttributes>(),
        InterfaceEntry<T, IParameterValidation>(),
        InterfaceEntry<T, IParameterDocument>(),
        InterfaceEntry<T, IDataSetPersistence>(),
        InterfaceEntry<T, IPersistStreamInit>(),
        InterfaceEntry<T, IPersistPropertyBag>(),
        InterfaceEntry<T, IDataSetModified>(),
        InterfaceEntry<T, IDataSetUpdate>(),
        // function and user-interface part
        InterfaceEntry<T, IDtmActiveXInformation>(),
        InterfaceEntry<T, IUserInterfaceServices>(),
        InterfaceEntry<T, IUserInterfaceRegistry>(),
        // audit trail part
        InterfaceEntry<T, IAuditTrail>(),
        // channel part
        InterfaceEntry<T, IDtmChannel>(),
        InterfaceEntry<T, IChannelControl>(),
        InterfaceEntryAs<T, IChannelControl>(IID_IChannelControlAlias),
        InterfaceEntry<T, IChannelLookup>(),
        InterfaceEntry<T, IChannelCollection>(),
        // further FDT services of the state and parameter part, and the primary interface
        InterfaceEntry<T, IDtmOnlineParameter>(),
        InterfaceEntry<T, IDtmDocumentation>(),
        InterfaceEntry<T, IDtmDiagnosis>(),
        InterfaceEntry<T, IUserLevel>(),
        InterfaceEntry<T, IDtmImportExport>(),
        // communication part
        InterfaceEntry<T, ICommunicationRequests>(),
        InterfaceEntry<T, IDeviceCommunication>(),
        InterfaceEntry<T, ISyncDeviceCommunication>(),
        InterfaceEntry<T, IConnectionControl>(),
        InterfaceEntry<T, IBusInformation>(),
        InterfaceEntry<T, IFdtCommunicationEvents>(),
        // error information
        InterfaceEntry<T, ISupportErrorInfo>(),
        // localization part
        InterfaceEntry<T, ITranslationSource>(),
        InterfaceEntry<T, ITranslatable>(),
        InterfaceEntry<T, ILanguageSupport>(),
        InterfaceEntry<T, IAboutInformation>(),
        // module configuration
        InterfaceEntry<T, IModuleConfiguration>(),
    };
    return map;
}

HRESULT Quortex_6620_Revision_2::FinalConstruct()
{
    CatalogueBuildTarget target;
    target.dataSet = &ParameterData();
    target.shared = device_.catalogue.get();
    target.currentLanguage = &Members().language;
    target.dataSetState = &Members().dataSetState;
    target.notifyChannels = [this](ULONG code, const VARIANT& data) {
        return static_cast<IDtmChannel*>(this)->NotifyChannels(code, data);
    };
    target.broadcastNotification = [this](ULONG code, const VARIANT& data) {
        return static_cast<IUserInterfaceServices*>(this)->BroadcastNotificationCode(code, data);
    };
    target.setState = [this](LONG state) { return static_cast<IStateControl*>(this)->SetState(static_cast<ULONG>(state)); };
    target.initCommonControls = [] { return S_OK; };  // the headless controls need no registration
    target.reloadTranslation = [this] { return LoadTranslationOnConstruction(); };
    // The catalogue's diagnostics are finished texts: they go to the reporter as they are.
    target.report = [this](const std::u16string& text) { ReportText(Members(), text); };
    const HRESULT built = BuildCatalogue(target);
    if (FAILED(built))
        return built;
    device_.previousUnits.assign(device_.lists.previousUnits.begin(), device_.lists.previousUnits.end());
    return S_OK;
}

HRESULT Quortex_6620_Revision_2::LoadTranslationOnConstruction()
{
    // Nothing has written the records' texts yet, so the English texts of a file are the
    // same in every DTM that loads it: taken from a DTM that has, they are what this one
    // would have written.
    const std::shared_ptr<const SharedRecords>& catalogue = device_.catalogue->records;
    FileIdentity file;
    if (ReadFileIdentity(GetTranslationFilePath(), &file)) {
        auto shared = FindSharedTranslation(file, catalogue);
        if (shared != nullptr && ParameterData().Shared() == catalogue &&
            SUCCEEDED(ParameterData().RebindSharedRecords(shared->records))) {
            const HRESULT hr = UseLoadedTranslation(shared->document.Get());
            if (FAILED(hr))
                return hr;
            device_.translation = std::move(shared);
            return S_OK;
        }
    }
    // A translation that ran out of memory part way is neither kept nor offered: the DTM
    // is not made.
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = ReloadTranslationFile(&ok, &file);
    if (FAILED(hr) || ok != VARIANT_TRUE || ParameterData().Shared() != catalogue)
        return hr;
    auto shared = std::make_shared<SharedTranslation>();
    shared->file = std::move(file);
    shared->document = TranslationInUse();
    shared->base = catalogue;
    shared->records = ParameterData().ShareOwnFields(kTranslatedFields);
    if (shared->document == nullptr || shared->records == nullptr)
        return S_OK;
    device_.translation = shared;
    OfferSharedTranslation(std::move(shared));
    return S_OK;
}

void Quortex_6620_Revision_2::FinalRelease()
{
    device_.Clear();
}

HRESULT Quortex_6620_Revision_2::RunParameterExpressions(ULONG id, ULONG mask)
{
    return ComBoundary([&]() -> HRESULT {
        return RunParameterAndRelationExpressions(id, mask);
    });
}

const RelationRules* Quortex_6620_Revision_2::ParameterRelationRules()
{
    return &kTransmitterRelationRules;
}

HRESULT Quortex_6620_Revision_2::ApplyAllRelations()
{
    return ParameterAccessImpl::ApplyAllRelations();
}

HRESULT Quortex_6620_Revision_2::ApplyDeviceRules(IParameterAccess2* access)
{
    return RunDeviceRuleChains(access);
}

HRESULT Quortex_6620_Revision_2::OnConnectFinished(VARIANT, VARIANT_BOOL succeeded, BYTE, BYTE, BSTR)
{
    return ComBoundary([&]() -> HRESULT {
        constexpr ULONG kCommandIdentifyDevice = 26;
        // The connection's check is queued already: a transfer request the frame made when it
        // heard online, inside this answer, began it to go before the transfer. A second one
        // would take that check's verdict away.
        const DtmMembers& m = Members();
        if (succeeded == VARIANT_TRUE && m.deviceCheckPending && m.deviceCheckTicket != kNoDeviceCheck)
            return S_FALSE;
        ComPtr<IServiceCommand> command;
        if (SUCCEEDED(Identity()->QueryInterface(IID_IServiceCommand, reinterpret_cast<void**>(command.GetAddressOf()))))
            command->ExecuteCommand(ScopedVariant(kCommandIdentifyDevice), ScopedVariant());
        return S_FALSE;
    });
}

}  // namespace k7140
