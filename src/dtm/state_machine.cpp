// IDtm: the frame takes the DTM through its FDT life with these calls. Every call runs on the
// frame's thread; its waits keep dispatching the thread's messages.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/data_set_update.h"
#include "dataset/toolkit_messages.h"
#include "dtm/data_set_lock.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "dtm/worker_events.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/system/wait_pumping.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

struct UserRole {
    std::string_view name;
    LONG level;
};
constexpr UserRole kUserRoles[] = {
    {"observer", 1},
    {"operator", 2},
    {"maintenance", 4},
    {"planningEngineer", 8},
};

constexpr LCID kEnglish = 1033;
constexpr ULONG kNotifyUserRole = 9989;
constexpr ULONG kNotifyLanguage = 9984;
// Yes and No buttons with the question icon; the answer No.
constexpr ULONG kStyleYesNoQuestion = 36;
constexpr LONG kAnswerNo = 7;

bool InStates(LONG state, LONG first, LONG last) { return state >= first && state <= last; }

// What a Config changes, taken back when memory runs out (an exception on its way to the
// boundary, or a step that answered E_OUTOFMEMORY): the data set as it was copied before the
// call (values, flags, units, the modified mark), the role, the user information and the
// state, which is changed again with its notices. The data set comes back before the bulk
// update ends, so that the frame is not asked to save what was taken back. A Config that ran
// out of memory leaves the DTM with its data complete (7), a state the frame cannot release it
// from: its last Release must free it, so the worker, which holds the DTM, is let go until the
// next Config starts it again.
class ConfigurationUndo {
public:
    ConfigurationUndo(DtmStatePart& part, DtmMembers& m)
        : part_(part), m_(m), state_(m.state), userLevel_(m.userLevel), userInformation_(m.userInformation)
    {
    }
    ~ConfigurationUndo()
    {
        const bool takeBack = std::uncaught_exceptions() != exceptions_ || outOfMemory_;
        // Nothing here throws: the channels' removal, the copy's put-back and the bulk update's
        // end answer their failures, the user information is moved back, and the state change
        // answers its failures. The channels go first: their removal marks the data set
        // modified, which the put-back takes back.
        if (takeBack && channels_ != nullptr)
            CallbackBoundary([&] {
                for (const std::u16string& channel : addedChannels_) {
                    const ScopedBstr name(channel);
                    VARIANT_BOOL removed = VARIANT_FALSE;
                    channels_->RemoveChannel(name.Get(), &removed);
                }
            });
        if (takeBack && data_ != nullptr)
            CallbackBoundary([&] { return data_->PutBack(); });
        bulk_.reset();
        if (!takeBack)
            return;
        m_.userInformation = std::move(userInformation_);
        m_.userLevel = userLevel_;
        if (m_.state != state_) {
            part_.SetState(static_cast<ULONG>(state_));
            part_.PublishState();
        }
        if (m_.state == kStateDataComplete)
            CallbackBoundary([&] { m_.worker.StopWorkerThread(); });
    }
    ConfigurationUndo(const ConfigurationUndo&) = delete;
    ConfigurationUndo& operator=(const ConfigurationUndo&) = delete;

    // A step answered E_OUTOFMEMORY: the Config ends there and is taken back.
    void RanOutOfMemory(HRESULT hr) { outOfMemory_ = outOfMemory_ || hr == E_OUTOFMEMORY; }
    bool OutOfMemory() const { return outOfMemory_; }
    // The data set as it was before the Config, to put back.
    void Keep(std::unique_ptr<DataSetCopy> data) { data_ = std::move(data); }
    // The channels the Config adds are named here, to be taken out again (one not listed is
    // not removed).
    std::vector<std::u16string>* AddedChannels(ComPtr<IChannelLookup> channels)
    {
        channels_ = std::move(channels);
        return &addedChannels_;
    }
    // The data set's steps run as one bulk update, which ends once the data set is taken back.
    void BeginBulkUpdate(IUnknown* dtm) { bulk_.emplace(dtm); }
    // Its end, when nothing was taken back: the frame is asked to save now.
    HRESULT EndBulkUpdate() { return bulk_ ? bulk_->End() : S_OK; }

private:
    DtmStatePart& part_;
    DtmMembers& m_;
    LONG state_;
    LONG userLevel_;
    std::optional<std::u16string> userInformation_;
    std::unique_ptr<DataSetCopy> data_;
    ComPtr<IChannelLookup> channels_;
    std::vector<std::u16string> addedChannels_;
    std::optional<ScopedBulkUpdate> bulk_;
    bool outOfMemory_ = false;
    const int exceptions_ = std::uncaught_exceptions();
};

// A worker that an Environment started, stopped again when an exception ends the Environment
// before the state changed: the DTM stays new or loaded (4 or 5), a state the frame cannot
// release it from, and the worker holds it.
class WorkerStartUndo {
public:
    explicit WorkerStartUndo(DtmMembers& m) : m_(m), state_(m.state), hadThread_(m.worker.HasThread()) {}
    ~WorkerStartUndo()
    {
        if (std::uncaught_exceptions() != exceptions_ && !hadThread_ && m_.state == state_ && m_.worker.HasThread())
            CallbackBoundary([&] { m_.worker.StopWorkerThread(); });
    }
    WorkerStartUndo(const WorkerStartUndo&) = delete;
    WorkerStartUndo& operator=(const WorkerStartUndo&) = delete;

private:
    DtmMembers& m_;
    LONG state_;
    bool hadThread_;
    const int exceptions_ = std::uncaught_exceptions();
};

// A PrepareToRelease past its question: the views count for the lock no more until it ends, and
// for good once the DTM is released.
class ReleaseUnderway {
public:
    explicit ReleaseUnderway(DtmMembers& m) : m_(m) { ++m_.releasesUnderway; }
    ~ReleaseUnderway()
    {
        --m_.releasesUnderway;
        // Given up, the release owes nothing: a DTM not released gives back as its holders need.
        if (m_.state != kDtmStateReleased && m_.releasesUnderway == 0) {
            m_.giveBackOwed = false;
            m_.releasedOwesGiveBack = false;
        }
    }
    ReleaseUnderway(const ReleaseUnderway&) = delete;
    ReleaseUnderway& operator=(const ReleaseUnderway&) = delete;

private:
    DtmMembers& m_;
};

// The states a DTM may be released from, no release of it decided yet.
bool Releasable(const DtmMembers& m)
{
    return !m.releasing &&
           (m.state == kStatePreparedToDelete || m.state == kStateEnvironmentSet || m.state == kStateConfigured);
}

// A toolkit message from the translation file, or its built-in English text.
ScopedBstr ToolkitText(IUnknown* dtm, LONG id)
{
    ScopedBstr text;
    GetToolkitMessage(dtm, id, text.Receive());
    return text;
}

}  // namespace

HRESULT DtmStatePart::Environment(BSTR systemTag, IUnknown* container, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (systemTag == nullptr || container == nullptr || result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (m.state != kStateNewDataSet && m.state != kStateLoaded)
            return S_FALSE;
        // A data set made while a release stops the worker waits for the release to return: the
        // worker it would be given is the one being stopped.
        if (m.releasing)
            return S_FALSE;
        const LONG entered = m.state;
        m.systemTag = BstrText(systemTag);

        // The container is asked for its interfaces, never taken for one.
        ComPtr<IFdtContainer> fdtContainer;
        ComPtr<IDtmEvents> events;
        if (FAILED(container->QueryInterface(IID_IFdtContainer, reinterpret_cast<void**>(fdtContainer.GetAddressOf()))) ||
            FAILED(container->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(events.GetAddressOf()))))
            return E_FAIL;
        m.container = fdtContainer;
        m.frameEvents = events;

        ScopedBstr folder;
        HRESULT hr = fdtContainer->GetXmlSchemaPath(folder.Receive());
        if (FAILED(hr))
            return hr;
        // The frame's loop ran in that call: an Environment made then has set the DTM up, and a
        // loaded data set it took on is not taken for a new one here.
        if (m.state != entered)
            return S_FALSE;
        m.schemaFolder = std::u16string(folder.View());
        // Each environment's folder, also for a handler kept from before a release and reload.
        if (m.xmlHandler != nullptr)
            m.xmlHandler->SetSchemaFolder(folder.Get());
        if (!schemaCache_) {
            if (FAILED(hr = InitializeSchemaCache()))
                return hr;
            schemaCache_ = true;
        }

        const bool loaded = entered == kStateLoaded;
        if (loaded && FAILED(hr = InitializeChannels())) {
            ReportMessage(m, "Could not initialize the channels: 0x%08X!", static_cast<unsigned>(hr));
            m.container = nullptr;
            m.frameEvents = nullptr;
            return hr;
        }
        // The worker exists and holds the container before the state change that sends the
        // batched diagnostics on, so that none of them is lost.
        const WorkerStartUndo workerStart(m);
        StartWorker(container);
        SetState(loaded ? kStateDataComplete : kStateEnvironmentSet);
        PublishState();
        // The state change tells the worker (a loaded data set's batched reports), and the audit
        // start calls the frame: the frame's loop runs in both, and a DTM released then neither
        // starts a transaction nor is answered as set up. A release is refused while the start is
        // on its way.
        if (m.state == kStateReleased)
            return S_FALSE;
        if (auto audit = Query<IAuditTrail>()) {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            audit->SetAuditTrailActive(VARIANT_TRUE, &accepted);
        }
        if (m.state == kStateReleased)
            return S_FALSE;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::StartWorker(IUnknown* container)
{
    WorkerLink& worker = Members().worker;
    if (!worker.HasThread())
        worker.Start(Identity());
    return worker.SendWorkerEventUnknown(kEventSetContainer, container);
}

HRESULT DtmStatePart::InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        // Not while a decided release stops the worker: the release would leave the data set it
        // takes on, and the channels set up for it, on a released DTM.
        if (deviceType == nullptr || m.state != kStateEnvironmentSet || m.releasing || !schemaCache_)
            return S_FALSE;
        std::u16string header;
        const HRESULT selected = SelectDeviceTypeHeader(deviceType, &header);
        if (IsMemoryFailure(selected))
            return selected;
        if (FAILED(selected) || header.empty())
            return S_FALSE;
        m.headerText = std::move(header);
        if (const HRESULT hr = InitializeChannels(); FAILED(hr)) {
            m.headerText.reset();
            return MemoryFailureOr(hr, S_FALSE);
        }
        SetState(kStateDataComplete);
        PublishState();
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::Config(BSTR userInformation, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        // Memory that runs out takes the data set, the role and the state back: the frame may
        // configure the DTM again, or let it go from where it was.
        ConfigurationUndo undo(*this, m);
        std::unique_ptr<DataSetCopy> before;
        HRESULT hr = CopyConfiguredData(&before);
        if (IsMemoryFailure(hr)) {
            undo.RanOutOfMemory(hr);
            return hr;
        }
        undo.Keep(std::move(before));
        // The worker a Config that ran out of memory let go.
        if (m.state == kStateDataComplete && !m.worker.HasThread() && m.container != nullptr && !m.releasing)
            StartWorker(m.container.Get());
        if (userInformation != nullptr && m.state == kStateDataComplete) {
            std::u16string level;
            const HRESULT selected = SelectUserLevel(userInformation, &level);
            undo.RanOutOfMemory(selected);
            if (SUCCEEDED(selected)) {
                m.userInformation = BstrText(userInformation);
                const HRESULT role = SetUserRole(ScopedVariant(std::u16string_view(level)));
                undo.RanOutOfMemory(role);
                if (SUCCEEDED(role)) {
                    SetState(kStateConfigured);
                    PublishState();
                    *result = VARIANT_TRUE;
                }
            }
        }
        // The rest would change the data set in a state that marks nothing modified: the next
        // Config does it once the role is in.
        if (undo.OutOfMemory()) {
            *result = VARIANT_FALSE;
            return E_OUTOFMEMORY;
        }
        // In every state: the relations, the configured channels and the device rules, as one
        // bulk update, so that the frame is asked to save once.
        undo.BeginBulkUpdate(Identity());
        // Each step's failure is passed over as ever, but where memory ran out: the DTM would go
        // on without a part of its configuration. The Config is then taken back whole.
        hr = ApplyAllRelations();
        if (!IsMemoryFailure(hr))
            hr = RefreshConfiguredChannels(undo.AddedChannels(Query<IChannelLookup>()));
        if (!IsMemoryFailure(hr)) {
            auto access = Query<IParameterAccess2>();
            if (access == nullptr)
                return E_POINTER;
            hr = ApplyDeviceRules(access.Get());
        }
        if (!IsMemoryFailure(hr))
            hr = undo.EndBulkUpdate();
        if (IsMemoryFailure(hr)) {
            undo.RanOutOfMemory(hr);
            *result = VARIANT_FALSE;
            return hr;
        }
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::SetUserRole(const VARIANT& role)
{
    if (role.vt != VT_BSTR)
        return E_INVALIDARG;
    const std::string name = WideToAnsi(BstrText(role.bstrVal));
    const UserRole* match = nullptr;
    for (const UserRole& candidate : kUserRoles)
        if (candidate.name == name)
            match = &candidate;
    // A role the DTM does not know grants nothing: the level stays as it was.
    if (match == nullptr)
        return E_INVALIDARG;
    DtmMembers& m = Members();
    m.userLevel = match->level;
    HRESULT hr = RestrictWritableRecords(m.userLevel);
    if (FAILED(hr) && hr != E_NOTIMPL)
        return hr;
    NotifyAll(kNotifyUserRole, ScopedVariant(static_cast<ULONG>(m.userLevel)));
    return S_OK;
}

HRESULT DtmStatePart::SetCommunication(IUnknown* communication, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        // Not while a decided release stops the worker: the communication would be set, and the
        // connect sent, for a DTM that is released right after.
        if (m.state != kStateConfigured || m.releasing)
            return S_FALSE;
        auto device = Query<IDeviceCommunication>();
        if (device != nullptr) {
            if (communication == nullptr || FAILED(device->SetCommunication(communication)))
                return S_FALSE;
        }
        SetState(kStateCommunicationSet);
        if (device == nullptr || m.autoConnect) {
            const ScopedHandle connected(Made(CreateEvent(nullptr, TRUE, FALSE, nullptr)));
            // Only a worker that took the request will signal it, and only once it is free: inside
            // a call of the worker's the connect is queued and carried out after that call.
            if (SUCCEEDED(m.worker.SendWorkerEvent(kEventConnect, ScopedVariant(HandleToULong(connected.Get())))) &&
                !m.worker.WaitsForCallingThread())
                Waited(WaitPumpingMessages(connected.Get(), m.connectTimeoutMs));
        }
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::AskToCloseUserInterfaces()
{
    auto services = Query<IUserInterfaceServices>();
    if (services == nullptr)
        return S_FALSE;
    const ScopedBstr text = ToolkitText(Identity(), kMessageReleaseQuestion);
    const ScopedBstr title = ToolkitText(Identity(), kMessageReleaseTitle);
    LONG answer = 0;
    if (FAILED(services->ShowUserMessage(text.Get(), title.Get(), ScopedVariant(kStyleYesNoQuestion), &answer)) ||
        answer == kAnswerNo)
        return S_FALSE;
    VARIANT_BOOL closed = VARIANT_FALSE;
    if (FAILED(CloseAllUserInterfaces(&closed)) || closed != VARIANT_TRUE)
        return S_FALSE;
    return S_OK;
}

HRESULT DtmStatePart::PrepareToRelease(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        const auto releasable = [&m] { return Releasable(m); };
        if (!releasable())
            return S_FALSE;
        // Made while the audit trail's start is on its way (inside Environment's): the transaction
        // the release would end is not begun yet. Refused; the frame may ask again once that call
        // has returned.
        if (m.auditTrailCall == AuditTrailCall::Starting)
            return S_FALSE;
        // The question, the end of the audit transaction and the channels' release call the frame,
        // whose loop runs meanwhile: a DTM that has left the states that may be released (its
        // communication set, or released by a call made then) is left as it is now.
        if (HasOpenUserInterfaces() && AskToCloseUserInterfaces() != S_OK)
            return S_FALSE;
        if (!releasable())
            return S_FALSE;
        // The views are closed and hold the lock no more: a lock still held goes back now, once,
        // and a failure leaves it with the frame that failed it; a give-back on its way, should it
        // fail, is followed by this one. A release that does not go ahead leaves the views theirs.
        HRESULT hr = S_FALSE;
        {
            const ReleaseUnderway underway(m);
            hr = ReleaseWithTheViewsClosed(result);
        }
        // Given up, the release leaves the views the DTM's again: those opened while it went on were
        // told that they may not edit, and want the lock now. A call on its way tells them itself.
        if (m.state != kDtmStateReleased && m.releasesUnderway == 0 && DataSetLockCount() != 0) {
            if (m.dataSetLock == DataSetLock::Free)
                BringDataSetLockToHolders();
            else if (ViewsMayEdit(m))
                TellUserInterfacesEditable(Identity());
        }
        return hr;
    }, result);
}

HRESULT DtmStatePart::ReleaseWithTheViewsClosed(VARIANT_BOOL* result)
{
    DtmMembers& m = Members();
    const auto releasable = [&m] { return Releasable(m); };
    if (m.dataSetLock == DataSetLock::Held)
        BringDataSetLockToHolders();
    else if (m.dataSetLock == DataSetLock::GivingBack)
        m.giveBackOwed = true;
    // A parameter document being stored keeps the lock through the release: the release owes
    // the give-back that the document's end makes.
    if (DataSetLockHeld(m) && m.documentLocks > 0)
        m.releasedOwesGiveBack = true;
    if (!releasable())
        return S_FALSE;
    // The transaction ends before the frame is told that the DTM is prepared, on every way.
    const auto audit = Query<IAuditTrail>();
    bool endedHere = false;
    if (audit != nullptr) {
        const bool wasActive = m.auditTrailActive;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        audit->SetAuditTrailActive(VARIANT_FALSE, &accepted);
        endedHere = wasActive && !m.auditTrailActive;
    }
    // A release given up after the end (a channel that may not go, a DTM taken on meanwhile)
    // leaves the DTM at work: the transaction this release ended is begun again, so that what
    // the DTM does from now on is in the audit trail. Not for a DTM released or given a new
    // data set meanwhile, which has no transaction until its next Environment.
    const auto givenUp = [&](HRESULT hr) {
        const bool atWork = m.state == kStatePreparedToDelete || m.state >= kStateEnvironmentSet;
        if (endedHere && atWork && !m.auditTrailActive) {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            audit->SetAuditTrailActive(VARIANT_TRUE, &accepted);
        }
        return hr;
    };
    if (!releasable())
        return givenUp(S_FALSE);
    if (m.state != kStateEnvironmentSet) {
        const HRESULT hr = ReleaseAllChannels();
        if (FAILED(hr))
            return givenUp(hr);
    }
    if (!releasable())
        return givenUp(S_FALSE);
    // Decided: what is left calls the worker and waits for it to stop, and the frame's loop runs
    // meanwhile (the notice that the DTM is prepared comes in then). Until the worker has
    // stopped, a release or an Environment made there is refused.
    m.releasing = true;
    if (auto device = Query<IDeviceCommunication>())
        device->SetCommunication(nullptr);
    m.worker.SendWorkerEvent(kEventPreparedToRelease, ScopedVariant());
    SetState(kStateReleased);
    m.worker.SendWorkerEventUnknown(kEventSetContainer, nullptr);
    m.worker.StopWorkerThread();
    m.releasing = false;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT DtmStatePart::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!InStates(m.state, kStateCommunicationSet, kStateOnline))
            return S_FALSE;
        // A connect not answered yet is given up at once rather than waited out: the DTM is
        // offline, and the frame may release it.
        if (m.state == kStateGoingOnline)
            GiveUpConnectInFlight();
        // Inside a call of the worker's, however deep down the calls the frame's thread serves,
        // the worker that would end a change of state waits for this one: a wait for the change
        // could only run out.
        if (!m.worker.WaitsForCallingThread())
            Waited(WaitPumpingMessages(m.stableCommunication.Get(), m.connectTimeoutMs));
        if (m.state == kStateOnline && FAILED(m.worker.SendWorkerEvent(kEventDisconnect, ScopedVariant())))
            return S_FALSE;
        if (m.worker.HasWorker())
            m.worker.SendWorkerEvent(kEventPreparedToReleaseCommunication, ScopedVariant());
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::ReleaseCommunication(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        if (Members().state != kStateCommunicationSet)
            return S_FALSE;
        // Only a check that succeeded gives the answer; a DTM without a channel part may release.
        if (auto channels = Query<IChannelControl>()) {
            VARIANT_BOOL releasable = VARIANT_FALSE;
            const HRESULT hr = channels->CanReleaseChannels(&releasable);
            if (FAILED(hr))
                return hr;
            *result = releasable;
        } else {
            *result = VARIANT_TRUE;
        }
        // The channels' check may ask the user, and the frame's loop runs meanwhile: a DTM that
        // has gone online then keeps its communication.
        if (Members().state != kStateCommunicationSet) {
            *result = VARIANT_FALSE;
            return S_FALSE;
        }
        if (*result == VARIANT_TRUE) {
            if (auto device = Query<IDeviceCommunication>())
                device->SetCommunication(nullptr);
            SetState(kStateConfigured);
            PublishState();
        }
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::PrepareToDelete(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        // Not while a decided release stops the worker, which leaves the DTM released.
        if (Members().state != kStateConfigured || Members().releasing || HasOpenUserInterfaces())
            return S_FALSE;
        SetState(kStatePreparedToDelete);
        PublishState();
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!InStates(m.state, kStateDataComplete, kStateOnline))
            return S_FALSE;
        if (languageId == m.language) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        const LONG previous = m.language;
        const auto language = Query<ILanguageSupport>();
        if (language != nullptr) {
            VARIANT_BOOL selected = VARIANT_FALSE;
            const HRESULT hr = language->SelectLanguage(languageId, &selected);
            if (FAILED(hr) || selected != VARIANT_TRUE)
                return hr;
        } else if (languageId != static_cast<LONG>(kEnglish)) {
            return S_FALSE;
        }
        m.language = languageId;
        if (auto translatable = Query<ITranslatable>()) {
            // Texts that could not be translated for want of memory stay in the language before:
            // so does the DTM, and the next SetLanguage translates them.
            const HRESULT translated = translatable->Translate(languageId);
            if (IsMemoryFailure(translated)) {
                VARIANT_BOOL selected = VARIANT_FALSE;
                if (language != nullptr)
                    language->SelectLanguage(previous, &selected);
                m.language = previous;
                return translated;
            }
        }
        NotifyAll(kNotifyLanguage, ScopedVariant(languageId));
        ScopedBstr tag;
        if (SUCCEEDED(GetSystemTag(tag.Receive())) && m.worker.HasWorker())
            m.worker.SendWorkerEvent(kEventFunctionChanged, ScopedVariant());
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::GetFunctions(BSTR operationState, BSTR* functions)
{
    return ComBoundary([&]() -> HRESULT {
        if (functions == nullptr)
            return E_INVALIDARG;
        DtmMembers& m = Members();
        if (!InStates(m.state, kStateDataComplete, kStateOnline) || operationState == nullptr ||
            SysStringLen(operationState) == 0)
            return S_FALSE;
        // An unknown or missing phase keeps the previous one; the list is still given.
        const HRESULT phase = ReadOperationPhase(operationState);
        if (FAILED(phase))
            return MemoryFailureOr(phase, S_FALSE);
        ScopedBstr document;
        if (FAILED(BuildFunctions(document.Receive())))
            return S_FALSE;
        *functions = document.Release();
        return S_OK;
    }, functions);
}

HRESULT DtmStatePart::InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!InStates(m.state, kStateConfigured, kStateOnline) || m.userLevel <= 1 || !schemaCache_)
            return S_FALSE;
        LONG functionId = 0;
        const HRESULT selected = SelectFunctionId(functionCall, &functionId);
        if (FAILED(selected))
            return MemoryFailureOr(selected, S_FALSE);
        HRESULT ran = E_FAIL;
        if (FAILED(RunFunction(functionId, &ran)))
            return S_FALSE;  // no entry, or an entry without handler
        if (m.frameEvents != nullptr)
            m.frameEvents->OnInvokedFunctionFinished(invokeId, SUCCEEDED(ran) ? VARIANT_TRUE : VARIANT_FALSE);
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT DtmStatePart::PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!InStates(m.state, kStateConfigured, kStateOnline))
            return S_FALSE;
        m.privateDialogsEnabled = enabled == VARIANT_TRUE ? 1 : 0;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

// ---- steps of other parts, until they are built here ----

HRESULT DtmStatePart::ApplyAllRelations() { return E_NOTIMPL; }
HRESULT DtmStatePart::RefreshConfiguredChannels(std::vector<std::u16string>*) { return S_OK; }  // a DTM without configured channels
HRESULT DtmStatePart::ApplyDeviceRules(IParameterAccess2*) { return E_NOTIMPL; }
HRESULT DtmStatePart::RestrictWritableRecords(LONG) { return E_NOTIMPL; }
HRESULT DtmStatePart::CopyConfiguredData(std::unique_ptr<DataSetCopy>* copy)
{
    copy->reset();
    return S_OK;
}

}  // namespace k7140
