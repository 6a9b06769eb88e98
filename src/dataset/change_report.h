// Telling the frame about changes of the data set: the modified mark and the save request,
// the bulk update that holds the save request back, and the parameter change document that
// lists the parameters changed since the last load or save.
//
// Bulk updates are counted, so that one nested in another (a relation evaluated while a
// document is stored) does not end the outer one: the frame gets one save request, at the
// end of the outermost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/bstr.h"

namespace k7140 {

// What the change report needs of the rest of the DTM; the DTM object answers it through
// its state, container, channel and worker parts.
class ChangeReportPort {
public:
    virtual ~ChangeReportPort() = default;

    virtual HRESULT GetState(LONG* state) = 0;
    // A copy of the system tag; a failure or S_FALSE when there is none.
    virtual HRESULT GetSystemTag(BSTR* tag) = 0;
    virtual bool HasContainer() = 0;
    // The PARAMETERS document of the records changed since the last load or save (state flag 0x100).
    virtual HRESULT GetChangedParametersDocument(BSTR* document) = 0;
    // IFdtContainer::SaveRequest; its answer is not used.
    virtual void SaveRequest(BSTR systemTag) = 0;
    // The channel collection document, filled only when the channels changed.
    virtual HRESULT GetChannelCollection(BSTR* document) = 0;
    // Hands the change document to the worker as event 16; a failure when there is no worker.
    virtual HRESULT SendChangeDocument(BSTR document) = 0;
    // Clears state flag 0x100 of every record and gives the ids of the records it was set in.
    virtual HRESULT ClearChangeMarks(std::vector<ULONG>* cleared) = 0;
    // Sets state flag 0x100 again in the records named.
    virtual void RestoreChangeMarks(const std::vector<ULONG>& ids) = 0;
    // The channels-modified flag, which makes the channel collection fill its document.
    virtual void ClearChannelsModified() = 0;
    virtual void MarkChannelsModified() = 0;
};

// The change document around the PARAMETERS text of the changed records and the channel text.
std::u16string BuildChangeDocument(std::u16string_view parametersDocument, std::u16string_view channelDocument);

// The modified mark and whether a save request is held back for the bulk update: a change
// taken back puts them back as they were, so that the frame is not asked to save it.
struct ChangeMarks {
    bool modified = false;
    bool saveHeldBack = false;
};

class ChangeReport {
public:
    explicit ChangeReport(ChangeReportPort& port) : port_(port) {}

    // Flag 1: mark the data set modified and ask the frame to save it (unless a bulk update
    // runs). Flag 0: send the change document and clear the change marks. Other flags: send
    // the document and clear the modified mark only. Acts only in DTM states 8 to 12.
    HRESULT NotifyParameterChanged(LONG flag);
    // true raises the bulk-update count, false lowers it (not below 0). While it is above 0
    // no save request is sent; at 0 the one held back goes, when one was held back and the
    // data set is still modified.
    HRESULT SetBulkUpdate(bool bulk);

    bool Modified() const { return modified_; }
    ChangeMarks Marks() const { return {modified_, saveHeldBack_}; }
    void PutBackMarks(const ChangeMarks& marks)
    {
        modified_ = marks.modified;
        saveHeldBack_ = marks.saveHeldBack;
    }
    bool BulkUpdate() const { return bulkCount_ > 0; }

private:
    HRESULT SendChangeDocument(bool clearMarks);

    ChangeReportPort& port_;
    bool modified_ = false;
    ULONG bulkCount_ = 0;
    bool saveHeldBack_ = false;
};

}  // namespace k7140
