// The persistence part of the DTM object: the OLE persistence (IPersistStreamInit,
// IPersistPropertyBag), the private IDataSetPersistence behind them, and the change report
// of the data set with its modified and bulk-update marks.
//
// Everything else it needs it asks the DTM for through the object's interfaces: the state,
// the parameter data, the channels, the changed parameters' document and their marks.
#pragma once

#include <memory>

#include "dataset/change_report.h"
#include "dtm/dtm_part.h"
#include "dtm/ole_persistence.h"
#include "interfaces/IDataSetPersistence.h"

namespace k7140 {

class PersistencePart : public IDataSetPersistence, public OlePersistence, protected DtmPart {
public:
    PersistencePart();
    ~PersistencePart();

    // IDataSetPersistence
    HRESULT LoadFromStream(IStream* stream) override;
    HRESULT SaveToStream(IStream* stream) override;
    HRESULT LoadFromPropertyBag(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT SaveToPropertyBag(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // The change report: flag 1 marks the data set modified and asks the frame to save it;
    // 0 sends the change document and clears the change marks (NotifyParameterChanged).
    HRESULT ReportParameterChange(LONG flag);
    HRESULT SetBulkUpdate(bool bulk);
    bool DataSetModified() const;
    ChangeMarks DataSetChangeMarks() const { return report_->Marks(); }
    void PutBackDataSetChangeMarks(const ChangeMarks& marks) { report_->PutBackMarks(marks); }

protected:
    PersistenceHost& Host() override;
    // Hands the change document to the worker as event 16; E_FAIL while there is no worker.
    HRESULT SendChangeDocumentToWorker(BSTR document);
    // The channel part's undo of a channel load that the rest of the stream refused, and its
    // keeping of an accepted one (nothing to do for a DTM without channels).
    virtual void UndoChannelLoad() {}
    virtual void KeepChannelLoad() {}

private:
    // A load or save that succeeded is reported to the frame; the answer is its outcome.
    HRESULT ReportChangeWhenDone(HRESULT hr, VARIANT_BOOL ok);

    class Ports;
    std::unique_ptr<Ports> ports_;
    std::unique_ptr<ChangeReport> report_;
};

}  // namespace k7140
