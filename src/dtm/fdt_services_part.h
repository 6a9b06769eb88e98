// The FDT services of the state and parameter part: information, parameter
// documents, online requests, diagnosis, import and export, and the frame's events.
//
// What is not built yet answers E_NOTIMPL (the parameter document is built).
#pragma once

#include <string>
#include <vector>

#include "dataset/change_report.h"
#include "dataset/data_set.h"
#include "dtm/dtm_part.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IEventSupport.h"
#include "interfaces/IFdtTopology.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

class FdtServicesPart : public DispatchImpl<IDtmInformation>, public DispatchImpl<IDtmParameter>, public DispatchImpl<IDtmOnlineParameter>, public DispatchImpl<IDtmDiagnosis>, public DispatchImpl<IDtmImportExport>, public DispatchImpl<IDtmOnlineDiagnosis>, public DispatchImpl<IFdtEvents>, public DispatchImpl<IEventSupport>, protected DtmPart {
public:
    // IDtmInformation
    HRESULT GetInformation(BSTR* dtmInformation) override;
    // IDtmParameter
    HRESULT GetParameters(BSTR parameterPath, BSTR* document) override;
    HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result) override;
    // IDtmOnlineParameter
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) override;
    HRESULT DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override;
    HRESULT UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override;
    // IDtmDiagnosis
    HRESULT Verify(VARIANT_BOOL* result) override;
    HRESULT InitCompare(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT Compare(VARIANT_BOOL* result) override;
    HRESULT ReleaseCompare(VARIANT_BOOL* result) override;
    // IDtmImportExport
    HRESULT Export(IStream* stream, VARIANT_BOOL* result) override;
    HRESULT Import(IStream* stream, VARIANT_BOOL* result) override;
    // IDtmOnlineDiagnosis
    HRESULT Compare(BSTR* result) override;
    HRESULT GetDeviceStatus(BSTR* result) override;
    // IFdtEvents
    HRESULT OnChildParameterChanged(BSTR systemTag) override;
    HRESULT OnParameterChanged(BSTR systemTag, BSTR document) override;
    HRESULT OnLockDataSet(BSTR systemTag, BSTR holder) override;
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR holder, VARIANT_BOOL* result) override;

protected:
    // The data set's own operations, which the parameter part answers (E_NOTIMPL here).
    // The check of every value, behind Verify.
    virtual HRESULT VerifyParameters(VARIANT_BOOL* valid);
    // The PARAMETERS document of the persisted records, behind Export.
    virtual HRESULT WriteExportDocument(BSTR* document);
    // The values of a PARAMETERS document stored without the change mark, behind Import:
    // S_OK when a value changed, S_FALSE when the data set holds what it held.
    virtual HRESULT ReadImportDocument(BSTR document);

    // What the parameter document needs of the parameter part beyond its interfaces: the
    // records in catalogue order, read in place, and the bulk update of the data set.
    virtual const DataSet& DocumentRecords() = 0;
    virtual HRESULT SetDocumentBulkUpdate(bool bulk) = 0;
    // The modified mark of the data set, taken back with a document's store that ran out of
    // memory (none without a change report).
    virtual ChangeMarks DocumentChangeMarks() { return {}; }
    virtual void PutBackDocumentChangeMarks(const ChangeMarks&) {}
    // The variables' names by catalogue index (the catalogue's names list); null gives each
    // variable its record's current name.
    virtual const std::vector<std::u16string>* DocumentVariableNames() { return nullptr; }

    // The online operations' wait: in state 9 the worker connects first (false when it would
    // not take the connect); then, also in states 10 and 12, until the state settles in 9 or 12
    // or the connect time-out passes. False at once in states 9 and 10 while the worker waits
    // for the calling thread (a call of the worker's is served). The caller reads the state
    // again.
    bool WaitForOnlineState(LONG state);
    // The start of the online compare and the device status: false (their S_FALSE) for an
    // observer or a state from which the DTM does not go online, or when the wait for the
    // online state fails; *online then tells whether the DTM is online (state 12).
    bool ReadyForOnlineDiagnosis(bool* online);
    // The device status behind GetDeviceStatus, online only: every read record read once;
    // 0 when all were read, 2 at the first failure. E_POINTER for a null status.
    HRESULT ReadDeviceStatusValues(LONG* status);

private:
    // The compare's result element: the frame's communication error of a failed read, the
    // DTM's own ("dtmSpecific"), or the CompareResult. Failures of the compare itself are
    // answered, with no element.
    HRESULT CompareWithDevice(std::u16string* element);
    // UploadRequest and DownloadRequest: online first, then worker event 3 or 4.
    HRESULT RequestTransfer(ULONG event, BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result);
    // The frame's topology, asked of its container; empty without one.
    ComPtr<IFdtTopology> FrameTopology();
    // SetParameters from the tag to the last variable; *completed is false when it ended early.
    HRESULT StoreParameterDocument(IXMLDOMDocument2* document, VARIANT_BOOL* result, bool* completed);
    // The data-set lock for one document, through the DTM's one request: taken when no other
    // holder has the data set and the DTM holds the lock already (a view's) or the frame grants
    // it now. A failure of LockDataSet is returned.
    HRESULT TakeDocumentLock(bool* taken);
    // The document lets the lock go; it goes back to the frame only when no holder is left.
    HRESULT GiveBackDocumentLock();
};

}  // namespace k7140
