// The parameter part of the DTM object: the data set and its private access interfaces
// (IParameterAccess/IParameterAccess2, IParameterAttributes, IParameterValidation,
// IParameterDocument, IOnlineParameterAccess, IDataSetModified), over the DTM's state,
// with the data-set section of the persistence and the PARAMETERS document, and the device
// check's reads (IDeviceCheckAccess).
#pragma once

#include "dataset/parameter_access_impl.h"
#include "dtm/dtm_part.h"
#include "interfaces/IDeviceCheckAccess.h"

namespace k7140 {

class ParameterPart : public ParameterAccessImpl, public DispatchImpl<IDeviceCheckAccess>, protected DtmPart {
public:
    // IDeviceCheckAccess: a read with the ticket of the check running now is the check's;
    // with any other it is an online read, which the gate refuses until the verdict.
    HRESULT ReadForDeviceCheck(VARIANT ticket, VARIANT id, VARIANT* value) override;

    HRESULT LoadParameterData(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT SaveParameterData(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT GetParameterDocument(BSTR* document) override;

    // The PARAMETERS document of the records saved with the data set, with the progress of
    // an export.
    HRESULT WriteExportDocument(BSTR* document);
    // An imported PARAMETERS document: each value through the value store without the change
    // mark, and only into records the user's level may change. S_OK when a value of the data
    // set changed, S_FALSE when none did.
    HRESULT ReadImportDocument(BSTR document);

protected:
    IUnknown* ParameterOwner() override { return Identity(); }
    LONG ParameterOwnerState() override { return Members().state; }
    void RequestTransferStop() override { Members().transferStopRequested = true; }
    void ClearLastCommunicationError() override { Members().lastCommunicationError.reset(); }
    // The device is reached only online with the device accepted, but for the device check.
    bool DeviceReachable(TransferPurpose purpose) override;

private:
    HRESULT ReadImportValues(BSTR document);
};

}  // namespace k7140
