#include "lib/frame_container.h"

#include "lib/frame_project.h"
#include "lib/user_interface_host.h"
#include "platform/automation/bstr.h"

namespace frame {

namespace {

// A copy of a text for a BSTR out-argument; E_OUTOFMEMORY when it cannot be made.
HRESULT GiveText(const std::u16string& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// The whole of a BSTR argument; a null BSTR is the empty text.
std::u16string Text(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

// A text as it stands between the double quotes of an attribute value.
std::u16string AttributeText(std::u16string_view text)
{
    std::u16string escaped;
    for (const char16_t c : text) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The user's answer to a user message: the request with the pressed button as resultMessage.
std::u16string AnswerWithButton(std::u16string request, const std::u16string& button)
{
    constexpr std::u16string_view element = u"<FDTUserMessage";
    const std::size_t at = request.find(element);
    if (at == std::u16string::npos)
        return request;
    return request.insert(at + element.size(), u" resultMessage=\"" + button + u"\"");
}

RecordedCall NewCall(const char* interfaceName, const char* method, std::vector<std::string> arguments,
                     const CallSubject& subject)
{
    RecordedCall call;
    call.interfaceName = interfaceName;
    call.method = method;
    call.arguments = std::move(arguments);
    call.systemTag = Text(subject.systemTag);
    call.text = Text(subject.text);
    call.value = subject.value;
    return call;
}

}  // namespace

FrameContainer::FrameContainer(std::shared_ptr<CallLog> log, FrameSettings settings)
    : log_(std::move(log)), settings_(std::move(settings))
{
}

std::span<const InterfaceMapEntry> FrameContainer::InterfaceMap()
{
    using T = FrameContainer;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IFdtContainer>(),
        InterfaceEntry<T, IDispatch, IFdtContainer>(),
        InterfaceEntry<T, IDtmEvents>(),
        InterfaceEntry<T, IFdtDialog>(),
        InterfaceEntry<T, IFdtActiveX>(),
        InterfaceEntry<T, IDtmAuditTrailEvents>(),
        InterfaceEntry<T, IFdtTopology>(),
    };
    return map;
}

void FrameContainer::Record(const char* interfaceName, const char* method, std::vector<std::string> arguments,
                            CallSubject subject)
{
    log_->Record(NewCall(interfaceName, method, std::move(arguments), subject));
    AfterRecord(method);
}

void FrameContainer::AfterRecord(const char* method)
{
    Reenter(method);
    if (settings_.atCall) {
        // Held for the call: the step may replace the frame's settings.
        const auto step = settings_.atCall;
        step(method);
    }
}

void FrameContainer::Reenter(const char* method)
{
    if (settings_.reentrancy == nullptr)
        return;
    struct Kind {
        std::string_view method;
        Callback kind;
    };
    static constexpr Kind kKinds[] = {
        {"OnProgress", Callback::Progress},
        {"UserDialog", Callback::Dialog},
        {"SaveRequest", Callback::SaveRequest},
        {"LockDataSet", Callback::Lock},
        {"UnlockDataSet", Callback::Lock},
        {"OnParameterChanged", Callback::ChangeEvent},
        {"OnErrorMessage", Callback::ChangeEvent},
        {"OnUploadFinished", Callback::ChangeEvent},
        {"OnDownloadFinished", Callback::ChangeEvent},
        {"OnNavigation", Callback::ChangeEvent},
        {"OnStatusChanged", Callback::ChangeEvent},
        {"OnOnlineStateChanged", Callback::ChangeEvent},
        {"OnPreparedToRelease", Callback::ChangeEvent},
        {"OnPreparedToReleaseCommunication", Callback::ChangeEvent},
        {"OnFunctionChanged", Callback::FunctionEvent},
        {"OnChannelFunctionChanged", Callback::FunctionEvent},
        {"OnInvokedFunctionFinished", Callback::FunctionEvent},
        {"OnApplicationClosed", Callback::FunctionEvent},
        {"OpenActiveXControlRequest", Callback::ViewRequest},
        {"CloseActiveXControlRequest", Callback::ViewRequest},
    };
    for (const Kind& entry : kKinds)
        if (entry.method == method) {
            // Held for the call: an injection may replace the frame's settings.
            const std::shared_ptr<ReentrantFrame> reentrancy = settings_.reentrancy;
            reentrancy->Enter(entry.kind);
            return;
        }
}

DocumentCheck FrameContainer::RecordChecked(RecordedCall call)
{
    const DocumentCheck check = checker_.Check(call.text);
    call.carriesDocument = true;
    call.documentError = check.ErrorText();
    call.documentSchema = check.rootNamespace;
    log_->Record(std::move(call));
    return check;
}

void FrameContainer::RecordDocument(const char* interfaceName, const char* method, BSTR systemTag, BSTR document)
{
    RecordChecked(
        NewCall(interfaceName, method, {ArgumentText(systemTag), ArgumentText(document)}, {systemTag, document}));
    AfterRecord(method);
}

DocumentCheck FrameContainer::CheckReturnedDocument(const char* interfaceName, const char* method, BSTR document)
{
    RecordedCall call = NewCall(interfaceName, method, {ArgumentText(document)}, {nullptr, document});
    call.returnedByDtm = true;
    return RecordChecked(std::move(call));
}

HRESULT FrameContainer::Answer(VARIANT_BOOL* result, bool yes)
{
    if (result == nullptr)
        return E_POINTER;
    *result = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT FrameContainer::AnswerLock(VARIANT_BOOL* result, const LockAnswer& answer)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    return FAILED(answer.hr) ? answer.hr : Answer(result, answer.granted);
}

HRESULT FrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    Record("IFdtContainer", "SaveRequest", {ArgumentText(systemTag)}, {systemTag});
    return Answer(result, settings_.acceptSaveRequests);
}

HRESULT FrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    // Held for the call: the frame's loop in it may change the settings.
    const std::shared_ptr<FrameLockModel> model = settings_.lockModel;
    if (model != nullptr)
        model->Arrive(LockCall::Lock, Text(systemTag));
    Record("IFdtContainer", "LockDataSet", {ArgumentText(systemTag)}, {systemTag});
    const HRESULT hr =
        model != nullptr ? model->Answer(LockCall::Lock, Text(systemTag), result) : AnswerLock(result, settings_.lock);
    log_->NoteLock(SUCCEEDED(hr) && *result == VARIANT_TRUE);
    return hr;
}

HRESULT FrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    const std::shared_ptr<FrameLockModel> model = settings_.lockModel;
    if (model != nullptr)
        model->Arrive(LockCall::Unlock, Text(systemTag));
    Record("IFdtContainer", "UnlockDataSet", {ArgumentText(systemTag)}, {systemTag});
    const HRESULT hr = model != nullptr ? model->Answer(LockCall::Unlock, Text(systemTag), result)
                                        : AnswerLock(result, settings_.unlock);
    log_->NoteUnlock(SUCCEEDED(hr) && *result == VARIANT_TRUE);
    return hr;
}

HRESULT FrameContainer::GetXmlSchemaPath(BSTR* path)
{
    Record("IFdtContainer", "GetXmlSchemaPath", {});
    return GiveText(settings_.schemaPath, path);
}

HRESULT FrameContainer::OnParameterChanged(BSTR systemTag, BSTR document)
{
    RecordDocument("IDtmEvents", "OnParameterChanged", systemTag, document);
    return S_OK;
}

HRESULT FrameContainer::OnErrorMessage(BSTR systemTag, BSTR message)
{
    Record("IDtmEvents", "OnErrorMessage", {ArgumentText(systemTag), ArgumentText(message)}, {systemTag, message});
    return S_OK;
}

HRESULT FrameContainer::OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show)
{
    Record("IDtmEvents", "OnProgress",
           {ArgumentText(systemTag), ArgumentText(title), ArgumentText(percentage), BoolText(show)},
           {systemTag, title, percentage});
    return settings_.progressAnswer;
}

HRESULT FrameContainer::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    Record("IDtmEvents", "OnUploadFinished", {ArgumentText(invokeId), BoolText(success)}, {nullptr, invokeId, success});
    return S_OK;
}

HRESULT FrameContainer::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    Record("IDtmEvents", "OnDownloadFinished", {ArgumentText(invokeId), BoolText(success)},
           {nullptr, invokeId, success});
    return S_OK;
}

HRESULT FrameContainer::OnApplicationClosed(BSTR invokeId)
{
    Record("IDtmEvents", "OnApplicationClosed", {ArgumentText(invokeId)}, {nullptr, invokeId});
    return S_OK;
}

HRESULT FrameContainer::OnFunctionChanged(BSTR systemTag)
{
    Record("IDtmEvents", "OnFunctionChanged", {ArgumentText(systemTag)}, {systemTag});
    return S_OK;
}

HRESULT FrameContainer::OnChannelFunctionChanged(BSTR systemTag, BSTR text)
{
    Record("IDtmEvents", "OnChannelFunctionChanged", {ArgumentText(systemTag), ArgumentText(text)}, {systemTag, text});
    return S_OK;
}

HRESULT FrameContainer::OnNavigation(BSTR systemTag, BSTR text)
{
    Record("IDtmEvents", "OnNavigation", {ArgumentText(systemTag), ArgumentText(text)}, {systemTag, text});
    return S_OK;
}

HRESULT FrameContainer::OnStatusChanged(BSTR systemTag)
{
    Record("IDtmEvents", "OnStatusChanged", {ArgumentText(systemTag)}, {systemTag});
    return S_OK;
}

HRESULT FrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    Record("IDtmEvents", "OnOnlineStateChanged", {ArgumentText(systemTag), BoolText(online)},
           {systemTag, nullptr, online});
    return S_OK;
}

HRESULT FrameContainer::OnPreparedToRelease(BSTR systemTag)
{
    Record("IDtmEvents", "OnPreparedToRelease", {ArgumentText(systemTag)}, {systemTag});
    return S_OK;
}

HRESULT FrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    Record("IDtmEvents", "OnPreparedToReleaseCommunication", {ArgumentText(systemTag)}, {systemTag});
    return S_OK;
}

HRESULT FrameContainer::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    Record("IDtmEvents", "OnInvokedFunctionFinished", {ArgumentText(invokeId), BoolText(success)},
           {nullptr, invokeId, success});
    return S_OK;
}

HRESULT FrameContainer::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    RecordDocument("IFdtDialog", "UserDialog", systemTag, userMessage);
    if (!settings_.dialogScript.empty()) {
        const std::u16string button = settings_.dialogScript.front();
        settings_.dialogScript.erase(settings_.dialogScript.begin());
        if (button.empty())
            return E_FAIL;
        return GiveText(AnswerWithButton(Text(userMessage), button), answer);
    }
    if (settings_.dialogButton.empty())
        return GiveText(settings_.dialogAnswer, answer);
    return GiveText(AnswerWithButton(Text(userMessage), settings_.dialogButton), answer);
}

HRESULT FrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    RecordDocument("IFdtActiveX", "OpenActiveXControlRequest", systemTag, functionCall);
    if (settings_.userInterfaces == nullptr || settings_.project == nullptr)
        return Answer(result, true);
    IUnknown* dtm = settings_.project->Find(Text(systemTag));
    const OpeningReport opened = settings_.userInterfaces->Open(dtm, Text(functionCall));
    return Answer(result, opened.hr == S_OK);
}

HRESULT FrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    Record("IFdtActiveX", "CloseActiveXControlRequest", {ArgumentText(invokeId)}, {nullptr, invokeId});
    if (settings_.userInterfaces == nullptr)
        return Answer(result, true);
    return settings_.userInterfaces->Close(invokeId, result);
}

HRESULT FrameContainer::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    Record("IDtmAuditTrailEvents", "OnStartTransaction", {ArgumentText(systemTag)}, {systemTag});
    return Answer(result, settings_.acceptAuditTransactions);
}

HRESULT FrameContainer::OnAuditTrailEvent(BSTR systemTag, BSTR document)
{
    RecordDocument("IDtmAuditTrailEvents", "OnAuditTrailEvent", systemTag, document);
    return S_OK;
}

HRESULT FrameContainer::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    Record("IDtmAuditTrailEvents", "OnEndTransaction", {ArgumentText(systemTag)}, {systemTag});
    return Answer(result, settings_.acceptAuditTransactions);
}

HRESULT FrameContainer::GetChildNodes(BSTR systemTag, BSTR nodePath, BSTR* nodes)
{
    Record("IFdtTopology", "GetChildNodes", {ArgumentText(systemTag), ArgumentText(nodePath)}, {systemTag, nodePath});
    std::u16string answer = u"<FDT><DtmChildList><DtmSystemTagList>";
    if (const auto children = settings_.childDtms.find(Text(nodePath)); children != settings_.childDtms.end())
        for (const std::u16string& child : children->second)
            answer += u"<DtmSystemTag systemTag=\"" + AttributeText(child) + u"\"/>";
    answer += u"</DtmSystemTagList></DtmChildList></FDT>";
    return GiveText(answer, nodes);
}

HRESULT FrameContainer::GetParentNodes(BSTR systemTag, BSTR* nodes)
{
    Record("IFdtTopology", "GetParentNodes", {ArgumentText(systemTag)}, {systemTag});
    return GiveText(u"", nodes);
}

HRESULT FrameContainer::GetDtmInfoList(BSTR* list)
{
    Record("IFdtTopology", "GetDtmInfoList", {});
    return GiveText(u"", list);
}

HRESULT FrameContainer::GetChannelNodes(BSTR systemTag, BSTR* nodes)
{
    Record("IFdtTopology", "GetChannelNodes", {ArgumentText(systemTag)}, {systemTag});
    return GiveText(u"", nodes);
}

HRESULT FrameContainer::GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm)
{
    Record("IFdtTopology", "GetDtmForSystemTag", {ArgumentText(systemTag)}, {systemTag});
    if (dtm == nullptr)
        return E_POINTER;
    *dtm = nullptr;
    // A tag the project does not hold names no DTM: S_OK, and none.
    IUnknown* found = settings_.project != nullptr ? settings_.project->Find(Text(systemTag)) : nullptr;
    if (found == nullptr)
        return S_OK;
    handedOut_[Text(systemTag)].emplace_back(found);
    found->AddRef();
    *dtm = found;
    return S_OK;
}

HRESULT FrameContainer::CreateChild(BSTR systemTag, BSTR dtmInfo, BSTR* childTag)
{
    RecordDocument("IFdtTopology", "CreateChild", systemTag, dtmInfo);
    if (childTag == nullptr)
        return E_POINTER;
    *childTag = nullptr;
    return E_NOTIMPL;
}

HRESULT FrameContainer::DeleteChild(BSTR systemTag, BSTR childTag, VARIANT_BOOL* result)
{
    Record("IFdtTopology", "DeleteChild", {ArgumentText(systemTag), ArgumentText(childTag)}, {systemTag, childTag});
    return Answer(result, false);
}

HRESULT FrameContainer::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released)
{
    Record("IFdtTopology", "ReleaseDtmForSystemTag", {ArgumentText(systemTag)}, {systemTag});
    if (released == nullptr)
        return E_POINTER;
    auto found = handedOut_.find(Text(systemTag));
    if (found == handedOut_.end() || found->second.empty() || !settings_.takeBackDtms)
        return Answer(released, false);
    // Given back outside the map: its release may call the frame again.
    ComPtr<IUnknown> given = std::move(found->second.back());
    found->second.pop_back();
    if (found->second.empty())
        handedOut_.erase(found);
    given.Reset();
    return Answer(released, true);
}

}  // namespace frame
