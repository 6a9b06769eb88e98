#include "dtm/quortex_6620_revision_2.h"

namespace k7140 {

namespace {

// The language a new DTM starts in.
constexpr LONG kInitialLanguage = 1024;

// Stands in for the catalogue build until the catalogue joins the DTM: the same steps
// around an empty data set, so that the final construction keeps its shape.
HRESULT BuildEmptyCatalogue(DtmMembers& members, DeviceClassData& device)
{
    members.language = kInitialLanguage;
    device.Clear();
    members.state = kDtmStateCreated;
    return S_OK;
}

}  // namespace

void DeviceClassData::Clear()
{
    onlineUploadList.clear();
    readList.clear();
    writeList.clear();
    unitParameters.clear();
    previousUnits.clear();
    configuredChannelCount = 0;
    channelNames.clear();
    channelClassIds.clear();
    channelDescriptions.clear();
    names.clear();
}

std::span<const InterfaceMapEntry> Quortex_6620_Revision_2::InterfaceMap()
{
    using T = Quortex_6620_Revision_2;
    static constexpr InterfaceMapEntry map[] = {
        // the own dispatch interface, which is the object's identity
        InterfaceEntry<T, IQuortex_6620_Revision_2>(),
        InterfaceEntry<T, IDispatch, IQuortex_6620_Revision_2>(),
        // state and parameter part
        InterfaceEntry<T, IServiceCommand>(),
        InterfaceEntry<T, IDtm>(),
        InterfaceEntry<T, IDtmInformation>(),
        InterfaceEntry<T, IDtmParameter>(),
        InterfaceEntry<T, IFdtEvents>(),
        InterfaceEntry<T, IEventSupport>(),
        InterfaceEntry<T, IDataSetPersistence>(),
        InterfaceEntry<T, IPersistStreamInit>(),
        InterfaceEntry<T, IPersistPropertyBag>(),
        InterfaceEntry<T, IParameterAccess2>(),
        InterfaceEntry<T, IParameterAccess, IParameterAccess2>(),
        InterfaceEntry<T, IParameterAttributes>(),
        InterfaceEntry<T, IParameterValidation>(),
        InterfaceEntry<T, IParameterDocument>(),
        InterfaceEntry<T, IOnlineParameterAccess>(),
        InterfaceEntry<T, IDataSetModified>(),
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
    return BuildEmptyCatalogue(Members(), device_);
}

void Quortex_6620_Revision_2::FinalRelease()
{
    device_.Clear();
}

HRESULT Quortex_6620_Revision_2::StopOnlineParamUpload()
{
    device_.onlineUploadStopRequested = device_.onlineUploadRunning;
    return S_OK;
}

}  // namespace k7140
