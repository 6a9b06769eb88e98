// The stand-in frame's side of one DTM: its container with the event sink, the user
// dialog, the ActiveX hosting, the audit trail and the topology. Every call is recorded
// with its arguments and thread; the answers are the frame's settings below. Every XML
// document the DTM hands over (change documents, user messages, function calls, audit-trail
// entries) is checked against the frame's schemas and the outcome recorded with the call.
// The thread that makes the call log is the frame's thread: a call that arrives on another is
// recorded as such.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/IDtmAuditTrailEvents.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtActiveX.h"
#include "interfaces/IFdtContainer.h"
#include "interfaces/IFdtDialog.h"
#include "interfaces/IFdtTopology.h"
#include "lib/call_log.h"
#include "lib/document_checker.h"
#include "lib/frame_lock_model.h"
#include "lib/reentrant_frame.h"
#include "platform/com/com_object.h"

namespace frame {

class FrameProject;
class UserInterfaceHost;

// How the frame answers a LockDataSet or UnlockDataSet: with a failure, else granted or refused.
struct LockAnswer {
    HRESULT hr = S_OK;
    bool granted = true;
};

struct FrameSettings {
    std::u16string schemaPath;                // answered by GetXmlSchemaPath
    LockAnswer lock;                          // LockDataSet
    LockAnswer unlock;                        // UnlockDataSet
    // When set, the frame keeps the data-set locks by this model, which answers LockDataSet and
    // UnlockDataSet in place of the two answers above.
    std::shared_ptr<FrameLockModel> lockModel;
    bool acceptSaveRequests = true;           // SaveRequest
    bool acceptAuditTransactions = true;      // OnStartTransaction / OnEndTransaction
    std::u16string dialogAnswer;              // the user's answer document of UserDialog
    HRESULT progressAnswer = S_OK;            // OnProgress
    // The system tags of the child DTMs the project holds below a node path (a DTM's system
    // tag, "/" and one of its channel names), answered by GetChildNodes.
    std::map<std::u16string, std::vector<std::u16string>> childDtms;
    // The button the user presses in UserDialog ("buttonYes", "nobutton" ...): the answer is
    // the request with resultMessage set to it. Empty: dialogAnswer is answered as it is.
    std::u16string dialogButton;
    // The user's answers to the next questions, first first: a button as above, or an empty
    // text for a dialog the frame cannot show (UserDialog fails). Used up before dialogButton.
    std::vector<std::u16string> dialogScript;
    // The DTMs by system tag and the hosting of their user interfaces; without them the
    // frame answers an ActiveX request TRUE and opens nothing.
    std::shared_ptr<FrameProject> project;
    // ReleaseDtmForSystemTag takes a DTM it handed out back; false answers FALSE and keeps it
    // handed out, as a frame that will not take it back yet.
    bool takeBackDtms = true;
    std::shared_ptr<UserInterfaceHost> userInterfaces;
    // For tests: the frame's message loop at each callback (dispatching or hostile mode).
    std::shared_ptr<ReentrantFrame> reentrancy;
    // For tests: the frame's loop at the top of every call of the DTM, by the call's method
    // name, on the thread that made the call, before the frame answers it.
    std::function<void(std::string_view method)> atCall;
};

// The leading arguments of a call as the DTM passed them (see RecordedCall).
struct CallSubject {
    BSTR systemTag = nullptr;
    BSTR text = nullptr;
    LONG value = 0;
};

class FrameContainer : public ComObjectRoot,
                       public DispatchImpl<IFdtContainer>,
                       public DispatchImpl<IDtmEvents>,
                       public DispatchImpl<IFdtDialog>,
                       public DispatchImpl<IFdtActiveX>,
                       public DispatchImpl<IDtmAuditTrailEvents>,
                       public DispatchImpl<IFdtTopology> {
public:
    FrameContainer(std::shared_ptr<CallLog> log, FrameSettings settings);

    static std::span<const InterfaceMapEntry> InterfaceMap();

    // The answers can change between the DTM's calls (on the frame's thread).
    FrameSettings& Settings() { return settings_; }

    // IFdtContainer
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT GetXmlSchemaPath(BSTR* path) override;

    // IDtmEvents
    HRESULT OnParameterChanged(BSTR systemTag, BSTR document) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnApplicationClosed(BSTR invokeId) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnChannelFunctionChanged(BSTR systemTag, BSTR text) override;
    HRESULT OnNavigation(BSTR systemTag, BSTR text) override;
    HRESULT OnStatusChanged(BSTR systemTag) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;

    // IFdtDialog
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;

    // IFdtActiveX
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override;

    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR document) override;
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) override;

    // IFdtTopology: the DTMs of the frame's project, by system tag, and the child DTMs the
    // settings hang under a node path; a DTM handed out is held until it is given back.
    HRESULT GetChildNodes(BSTR systemTag, BSTR nodePath, BSTR* nodes) override;
    HRESULT GetParentNodes(BSTR systemTag, BSTR* nodes) override;
    HRESULT GetDtmInfoList(BSTR* list) override;
    HRESULT GetChannelNodes(BSTR systemTag, BSTR* nodes) override;
    HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) override;
    HRESULT CreateChild(BSTR systemTag, BSTR dtmInfo, BSTR* childTag) override;
    HRESULT DeleteChild(BSTR systemTag, BSTR childTag, VARIANT_BOOL* result) override;
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) override;

    // A document the DTM returned to the frame (the function list, its information ...): checked
    // and recorded like one it passed, as a call of interfaceName::method; the check's outcome.
    DocumentCheck CheckReturnedDocument(const char* interfaceName, const char* method, BSTR document);

private:
    void Record(const char* interfaceName, const char* method, std::vector<std::string> arguments,
                CallSubject subject = {});
    // Records a call whose last argument is the document, with the outcome of its check.
    void RecordDocument(const char* interfaceName, const char* method, BSTR systemTag, BSTR document);
    // What the frame does once a call is recorded: its re-entrancy, then the test's step.
    void AfterRecord(const char* method);
    DocumentCheck RecordChecked(RecordedCall call);
    // The frame's message loop, in the mode the settings give, at a callback of the DTM.
    void Reenter(const char* method);
    static HRESULT Answer(VARIANT_BOOL* result, bool yes);
    static HRESULT AnswerLock(VARIANT_BOOL* result, const LockAnswer& answer);

    std::shared_ptr<CallLog> log_;
    FrameSettings settings_;
    // The DTMs handed out by GetDtmForSystemTag and not yet given back, by tag.
    std::map<std::u16string, std::vector<ComPtr<IUnknown>>> handedOut_;
    DocumentChecker checker_;
};

}  // namespace frame
