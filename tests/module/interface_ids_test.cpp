// Every interface of the system has an id of its own, and each header stands on its own.
#include <gtest/gtest.h>

#include <set>

#include "resources/class_table.h"

#include "interfaces/IAboutInformation.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IBusInformation.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IChannelSetup.h"
#include "interfaces/IChannelStore.h"
#include "interfaces/ICommunicationRequests.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDataSetPersistence.h"
#include "interfaces/IDataSetUpdate.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IDtmActiveXInformation.h"
#include "interfaces/IDtmApplication.h"
#include "interfaces/IDtmAuditTrailEvents.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IDtmThread.h"
#include "interfaces/IEventSupport.h"
#include "interfaces/IFdtActiveX.h"
#include "interfaces/IFdtChannel.h"
#include "interfaces/IFdtChannelCollection.h"
#include "interfaces/IFdtCommunication.h"
#include "interfaces/IFdtCommunicationEvents.h"
#include "interfaces/IFdtContainer.h"
#include "interfaces/IFdtDialog.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IFdtTopology.h"
#include "interfaces/IHostButtons.h"
#include "interfaces/IHostSettings.h"
#include "interfaces/IHostedPage.h"
#include "interfaces/IIconView.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IKeyboardHookEvents.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/IModuleConfiguration.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IPageFramework.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterControl.h"
#include "interfaces/IParameterControlEvents.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IParameterValidation.h"
#include "interfaces/IParametrization.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStatusBar.h"
#include "interfaces/IStateControl.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "interfaces/ITableView.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/ITranslationSource.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "interfaces/IUserLevel.h"
#include "interfaces/IWorkerThread.h"
#include "interfaces/IXmlHandler.h"

namespace {

// Every interface id declared by the included headers goes into one set; a repeated id collapses
// two entries into one, so for example a list of n ids with one repeated gives a set of n minus 1
// and the size check fails.
TEST(InterfaceIdsTest, EveryInterfaceHasItsOwnId)
{
    // Each name comes from its own header included above, so this list also compiles only if every
    // header declares its id on its own; IID_IParameterAccess2 is listed beside
    // IID_IParameterAccess as a separate id.
    const IID ids[] = {
        IID_IAboutInformation,
        IID_IAuditTrail,
        IID_IBusInformation,
        IID_IChannelCollection,
        IID_IChannelControl,
        IID_IChannelLookup,
        IID_IChannelModule,
        IID_IChannelObject,
        IID_IChannelSetup,
        IID_IChannelStore,
        IID_ICommunicationRequests,
        IID_IConnectionControl,
        IID_IDataSetModified,
        IID_IDataSetPersistence,
        IID_IDataSetUpdate,
        IID_IDeviceCheckAccess,
        IID_IDeviceCommunication,
        IID_IDtm,
        IID_IDtmActiveXControl,
        IID_IDtmActiveXInformation,
        IID_IDtmApplication,
        IID_IDtmAuditTrailEvents,
        IID_IDtmChannel,
        IID_IDtmDiagnosis,
        IID_IDtmDocumentation,
        IID_IDtmEvents,
        IID_IDtmImportExport,
        IID_IDtmInformation,
        IID_IDtmOnlineDiagnosis,
        IID_IDtmOnlineParameter,
        IID_IDtmParameter,
        IID_IDtmThread,
        IID_IEventSupport,
        IID_IFdtActiveX,
        IID_IFdtChannel,
        IID_IFdtChannelCollection,
        IID_IFdtCommunication,
        IID_IFdtCommunicationEvents,
        IID_IFdtContainer,
        IID_IFdtDialog,
        IID_IFdtEvents,
        IID_IFdtTopology,
        IID_IHostButtons,
        IID_IHostSettings,
        IID_IHostedPage,
        IID_IIconView,
        IID_IKeyboardHook,
        IID_IKeyboardHookEvents,
        IID_ILanguageSupport,
        IID_IModuleConfiguration,
        IID_IOnlineParameterAccess,
        IID_IPageCommands,
        IID_IPageFramework,
        IID_IParameterAccess,
        IID_IParameterAccess2,
        IID_IParameterAttributes,
        IID_IParameterControl,
        IID_IParameterControlEvents,
        IID_IParameterDocument,
        IID_IParameterValidation,
        IID_IParametrization,
        IID_IQuortex_6620_Revision_2,
        IID_IServiceCommand,
        IID_IStateControl,
        IID_IStatusBar,
        IID_ISyncDeviceCommunication,
        IID_ITableView,
        IID_ITranslatable,
        IID_ITranslationSource,
        IID_IUserInterfaceRegistry,
        IID_IUserInterfaceServices,
        IID_IUserLevel,
        IID_IWorkerThread,
        IID_IXmlHandler,
    };
    std::set<IID> unique(std::begin(ids), std::end(ids));
    EXPECT_EQ(std::size(ids), unique.size());
    // The second ids some interfaces are also answered under are ids of their own too.
    EXPECT_EQ(0u, unique.count(IID_IChannelControlAlias));
    EXPECT_EQ(0u, unique.count(IID_IPageFrameworkAlias));
}

// For each class with a declared dual interface, the class table must contain a row with that
// class name, and that row must carry the interface id the headers declare.
TEST(InterfaceIdsTest, TheClassTableNamesTheDeclaredDualInterfaces)
{
    // Expected pairing of a class name with the iid its row in the class table must carry.
    struct Row {
        const char16_t* className;
        IID iid;
    };
    const Row rows[] = {
        {u"Quortex_6620_Revision_2", IID_IQuortex_6620_Revision_2},
        {u"DtmThread", IID_IDtmThread},
        {u"IconView", IID_IIconView},
        {u"Parametrization", IID_IParametrization},
        {u"TableView", IID_ITableView},
    };
    // The whole table is scanned for each expected row without stopping at the first match, so
    // every entry with that name is checked against the iid; found records whether any entry
    // matched.
    for (const Row& row : rows) {
        bool found = false;
        for (const k7140::ClassTableRow& entry : k7140::ClassTable()) {
            // Building a std::u16string from the table's name compares the text, not the pointer,
            // so equal names stored at different addresses still match.
            if (std::u16string(entry.className) == row.className) {
                EXPECT_EQ(row.iid, entry.iid);
                found = true;
            }
        }
        // A class missing from the table fails here even though the inner loop made no iid check
        // for it.
        EXPECT_TRUE(found);
    }
}

}  // namespace
