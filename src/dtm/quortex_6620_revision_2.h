// The DTM of the Norvel K71.40 PA temperature transmitter: the device class on the DTM
// base class. It adds the catalogue's lists and three flags of the online upload and the
// device check, answers QueryInterface through one map, and builds its catalogue in its
// final construction.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue_rows.h"
#include "catalogue/shared_catalogue.h"
#include "dtm/dtm_base.h"
#include "dtm/shared_translation.h"

namespace k7140 {

inline constexpr CLSID CLSID_Quortex_6620_Revision_2 = MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}");

// The catalogue's lists that belong to the device class. The lists and the names list are the
// shared catalogue's, which the DTM keeps alive; the previous units are the DTM's own.
struct DeviceClassData {
    DeviceClassData();

    std::shared_ptr<const SharedCatalogue> catalogue;
    const CatalogueLists& lists;
    const std::vector<std::u16string>& names;  // the catalogue's names list
    // The unit parameters and the unit each held before its last change, as the value
    // store keeps them current (taken from the lists at construction).
    const std::vector<ULONG>& unitParameters;
    std::vector<ULONG> previousUnits;
    // The translation file and English texts this DTM shares with others, if any.
    std::shared_ptr<const SharedTranslation> translation;

    void Clear();
};

class Quortex_6620_Revision_2 : public DtmBase {
public:
    // In the order QueryInterface searches it; IUnknown answers the first entry.
    static std::span<const InterfaceMapEntry> InterfaceMap();

    // Builds the catalogue into the data set and enters state 1; a failure destroys the object.
    HRESULT FinalConstruct();
    // Empties the device class's lists; the base parts are left to their destructors.
    void FinalRelease();

    const DeviceClassData& DeviceData() const { return device_; }

    // IQuortex_6620_Revision_2: the online upload of the online upload list.
    HRESULT OnlineParamUpload() override;
    // IServiceCommand: the device's own commands (device_service_commands.cpp).
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override;
    // IDeviceCheckAccess: the device check's verdict, taken only with the current check's
    // ticket (device_service_commands.cpp).
    HRESULT GiveDeviceCheckVerdict(VARIANT ticket, VARIANT verdict, VARIANT deviceText) override;
    // After every connect answer: the identification of the connected device (service
    // command 26), whatever the answer was.
    HRESULT OnConnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override;
    // A new connection's device is not accepted until the identification has given its
    // verdict: the check is pending from the moment the connection opens, and no check of an
    // earlier connection reads it.
    void OnConnectionOpened() override
    {
        Members().deviceCheckPending = true;
        Members().deviceCheckTicket = kNoDeviceCheck;
    }
    // The transmitter's relations: a stored change runs the parameter's "update(" and
    // "relation(" expressions.
    HRESULT RunParameterExpressions(ULONG id, ULONG mask) override;

protected:
    // Adds the configured process channels of the catalogue that are not listed.
    HRESULT RefreshConfiguredChannels(std::vector<std::u16string>* added) override;
    // The unit memory that the value store keeps current for the unit conversion.
    UnitMemory ParameterUnitMemory() override { return {&device_.unitParameters, &device_.previousUnits}; }
    const RelationRules* ParameterRelationRules() override;
    // Config's relations and device rules; the device rules also end a hold of dependent updates.
    HRESULT ApplyAllRelations() override;
    HRESULT ApplyDeviceRules(IParameterAccess2* access) override;
    // The transfers walk the catalogue's read and write lists.
    std::span<const ULONG> TransferList(TransferDirection direction) override
    {
        return direction == TransferDirection::Upload ? device_.lists.readList : device_.lists.writeList;
    }
    // The parameter document names its variables from the catalogue's names list.
    const std::vector<std::u16string>* DocumentVariableNames() override { return &device_.names; }

private:
    // Service command 25: the online upload asked of the worker, unless one goes on already.
    HRESULT AskForOnlineUpload(const VARIANT& data);
    // Service command 26: a new ticket and the check queued with the worker.
    HRESULT AskForDeviceCheck();
    // The ticket of a check begun now, which the reads of every earlier one no longer carry.
    ULONG NewDeviceCheckTicket();
    // The warning of a foreign device in the frame's dialog, naming the device (a VT_BSTR;
    // E_FAIL for another type). The pressed button is not looked at.
    HRESULT ShowUnsupportedDeviceWarning(const VARIANT& deviceText);
    // The message of a check without a verdict: the device could not be identified.
    HRESULT ShowUnidentifiedDeviceMessage();
    // A user message of the string table with the "Connecting" title, the exclamation icon
    // and the OK button.
    HRESULT ShowConnectingMessage(const std::u16string& text);
    // Step 7 of the construction: the translation file and the English texts, shared with
    // the DTMs that loaded the same file where possible.
    HRESULT LoadTranslationOnConstruction();

    DeviceClassData device_;
};

}  // namespace k7140
