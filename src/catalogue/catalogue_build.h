// The catalogue build: the DTM object's final construction step.
//
// The DTM's FinalConstruct fills a CatalogueBuildTarget with its members and with the
// calls into its own parts (each found by QueryInterface on the DTM itself; a part the
// DTM does not have is left empty and its call is skipped) and returns what
// BuildCatalogue returns:
//
//   HRESULT Quortex_6620_Revision_2::FinalConstruct()
//   {
//       k7140::CatalogueBuildTarget target;
//       target.dataSet = &dataSet_;  target.names = &names_;  ...
//       return k7140::BuildCatalogue(target);
//   }
//
// BuildCatalogue runs the steps in their order: language 1024 and notification 9984 to
// the channels and the user interfaces, the records in catalogue order, data-set state 0
// and the names list, state 1, the common controls, the translation reload, the lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_rows.h"
#include "catalogue/record_adders.h"
#include "dataset/data_set.h"
#include "platform/automation/variant.h"

namespace k7140 {

// The language a new DTM starts in, and the host notification that announces it.
inline constexpr LONG kInitialLanguage = 1024;
inline constexpr ULONG kNotifyLanguage = 9984;
// The state a DTM enters at the end of its construction.
inline constexpr LONG kStateConstructed = 1;

struct SharedCatalogue;

struct CatalogueBuildTarget {
    // Members of the DTM that the build fills. dataSet is required; the others may be null.
    DataSet* dataSet = nullptr;
    // When given, the data set reads the shared catalogue's records instead of building
    // its own (a DTM takes its names list and lists from there too, leaving those null).
    const SharedCatalogue* shared = nullptr;
    std::vector<std::u16string>* names = nullptr;  // one name per catalogue index
    LONG* currentLanguage = nullptr;
    LONG* dataSetState = nullptr;
    CatalogueLists* lists = nullptr;

    // Calls into the DTM's parts. An empty function is a part the DTM does not answer.
    std::function<HRESULT(ULONG code, const VARIANT& data)> notifyChannels;         // IChannelControl::NotifyChannels
    std::function<HRESULT(ULONG code, const VARIANT& data)> broadcastNotification;  // IUserInterfaceServices
    std::function<HRESULT(LONG state)> setState;                                     // IStateControl::SetState
    std::function<HRESULT()> initCommonControls;                                     // InitCommonControlClasses
    std::function<HRESULT()> reloadTranslation;                                      // ILanguageSupport::ReloadTranslation
    CatalogueReporter report;                                                        // ReportMessage
};

// The final construction step. S_OK when the catalogue is built; the failing HRESULT of
// the language notification, SetState, the common controls or a translation that ran out of
// memory otherwise (the caller then destroys the object). E_POINTER without a data set.
HRESULT BuildCatalogue(CatalogueBuildTarget& target);

// Adds the 911 records in catalogue order (step 3 alone), for tests and benchmarks.
void AddCatalogueRecords(DataSet* dataSet, const CatalogueReporter& report = {});

}  // namespace k7140
