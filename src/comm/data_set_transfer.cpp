// The upload and download of the whole data set: the read list or the write list walked one
// record parameter at a time with synchronous DP-V1 transactions, with progress for the
// frame, a question to the user after a failed record, and a stop from outside.
#include <cstdio>
#include <optional>

#include "comm/transfer_skip_rules.h"
#include "dataset/data_set_update.h"
#include "dataset/parameter_context.h"
#include "dataset/state_flags.h"
#include "dataset/toolkit_messages.h"
#include "dtm/communication_part.h"
#include "dtm/dtm_state_part.h"
#include "interfaces/IStateControl.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr LONG kDtmOnline = 12;
// The question: Yes and No, the stop icon, Yes the default button; Yes stops.
constexpr LONG kQuestionStyle = 0x14;
constexpr LONG kAnswerYes = 6;

struct DirectionTexts {
    const char16_t* progressTitle;
    LONG question;
    LONG questionTitle;
};
constexpr DirectionTexts kUploadTexts{u"Upload", kMessageUploadQuestion, kMessageUploadTitle};
constexpr DirectionTexts kDownloadTexts{u"Download", kMessageDownloadQuestion, kMessageDownloadTitle};

LONG StateOf(IStateControl* state)
{
    LONG value = -1;
    state->GetState(&value);
    return value;
}

// A record parameter of the device that the direction transfers.
bool Transferred(TransferDirection direction, LONG kind, DWORD flags)
{
    if (kind != kKindDevice || (flags & kFlagTransferRecord) == 0)
        return false;
    if (direction == TransferDirection::Upload)
        return (flags & kFlagDeviceReadable) != 0;
    return (flags & kFlagDeviceWritable) != 0 && (flags & kFlagNotAvailable) == 0;
}

}  // namespace

// What one transfer holds from its start to its end: the bulk update (for an upload, the hold
// of dependent updates, which takes the bulk update with it) and the upload-running flag.
class CommunicationPart::TransferRun {
public:
    TransferRun(CommunicationPart& part, TransferDirection direction)
        : part_(part), upload_(direction == TransferDirection::Upload)
    {
        if (upload_) {
            hold_.emplace(part.Identity());
            part.Members().uploadRunning = true;
        } else {
            bulk_.emplace(part.Identity());
        }
    }
    ~TransferRun() { End(); }
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

    // Ends the run, and closes the frame's progress display once a report has opened it.
    void End()
    {
        if (upload_)
            part_.Members().uploadRunning = false;
        hold_.reset();
        bulk_.reset();
        if (reported_)
            CloseProgress();
        reported_ = false;
    }
    void Reported() { reported_ = true; }

private:
    // Runs also in the destructor, where nothing may throw: a closing report that ran out of
    // memory is made once more, so that the frame's display does not stay open.
    void CloseProgress() noexcept
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const HRESULT hr = ComBoundary([&]() -> HRESULT { return part_.ReportProgressToFrame(u"", 0, VARIANT_FALSE); });
            if (!IsMemoryFailure(hr))
                return;
        }
    }

    CommunicationPart& part_;
    const bool upload_;
    std::optional<ScopedDependentUpdateHold> hold_;
    std::optional<ScopedBulkUpdate> bulk_;
    bool reported_ = false;
};

HRESULT CommunicationPart::TransferDataSet(TransferDirection direction, VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_INVALIDARG;
    *ok = VARIANT_FALSE;
    DtmMembers& m = Members();
    m.progressThreshold = 0;
    // No transfer reaches a device this DTM does not serve.
    if (m.wrongDeviceFound)
        return E_FAIL;
    auto state = Query<IStateControl>();
    if (state == nullptr)
        return E_NOINTERFACE;
    if (m.transferStopRequested)
        return E_ABORT;
    if (StateOf(state.Get()) != kDtmOnline)
        return E_FAIL;
    auto access = Query<IParameterAccess2>();
    if (access == nullptr)
        return E_NOINTERFACE;

    const bool upload = direction == TransferDirection::Upload;
    const DirectionTexts& texts = upload ? kUploadTexts : kDownloadTexts;
    const std::span<const ULONG> list = TransferList(direction);
    const LONG count = static_cast<LONG>(list.size());
    // A value that could not be read for want of memory ends the transfer (memoryFailure).
    HRESULT memoryFailure = S_OK;
    const LowByteOf lowByteOf = [&access, &memoryFailure](ULONG id) -> BYTE {
        ScopedVariant value;
        ScopedVariant word;
        HRESULT hr = access->GetParameterValue(id, value.Receive());
        if (SUCCEEDED(hr))
            hr = VariantChangeType(word.Receive(), value.ptr(), 0, VT_UI4);
        if (IsMemoryFailure(hr))
            memoryFailure = hr;
        if (FAILED(hr) || word.type() != VT_UI4)
            return 0;
        return static_cast<BYTE>(word.Get().ulVal & 0xFF);
    };
    bool failed = false;
    TransferRun run(*this, direction);
    for (LONG i = 0; i < count; ++i) {
        const ULONG id = list[static_cast<std::size_t>(i)];
        const bool skipped = SkipTransferEntry(direction, id, lowByteOf);
        if (FAILED(memoryFailure))
            return memoryFailure;  // the run's end closes the progress display
        if (skipped)
            continue;
        if (m.transferStopRequested)
            return E_ABORT;  // the run's end closes the progress display
        LONG kind = -1;
        LONG flags = 0;
        ScopedBstr name;
        HRESULT hr = access->GetParameterKind(id, &kind);
        if (SUCCEEDED(hr))
            hr = access->GetParameterInfo(id, nullptr, name.Receive(), nullptr, nullptr, nullptr, nullptr, &flags);
        if (FAILED(hr))
            return MemoryFailureOr(hr, E_INVALIDARG);
        if (Transferred(direction, kind, static_cast<DWORD>(flags))) {
            // Asked again for every record: the reports, the question and the waits before it
            // may let a connect answer, a device check's verdict or a drop through.
            if (!OnlineWithAcceptedDevice(m))
                return E_FAIL;
            // Judged by its own answer alone, whatever else was answered during its wait.
            DeviceTransfer transfer;
            hr = TransferOneRecord(direction, id, &transfer);
            // Memory running out ends the transfer, keeping what was transferred: no question.
            if (IsMemoryFailure(hr))
                return hr;
            if (FAILED(hr) || !transfer.succeeded) {
                failed = true;
                ReportTransferFailure(name.View(), transfer.errorText, hr);
                if (AskToStopTransfer(texts.question, texts.questionTitle))
                    return hr;
            }
        }
        // The first report opens the frame's display and waits its turn; the others are shown
        // in steps and dropped while one is still being delivered.
        if (i == 0) {
            ReportProgressToFrame(texts.progressTitle, 0, VARIANT_FALSE);
            run.Reported();
        } else {
            const LONG percent = i * 100 / count;
            if (percent > m.progressThreshold) {
                m.progressThreshold += m.progressStep;
                if (!m.transferStopRequested) {
                    ReportProgressToFrame(texts.progressTitle, static_cast<SHORT>(percent), VARIANT_TRUE);
                    run.Reported();
                }
            }
        }
    }
    run.Reported();  // the closing report goes out also when nothing was reported
    run.End();
    if (upload)
        ApplyRelationsAfterUpload();
    if (!failed)
        *ok = VARIANT_TRUE;
    return S_OK;
}

void CommunicationPart::ReportTransferFailure(std::u16string_view name, const std::u16string& errorText, HRESULT hr)
{
    std::u16string text(name);
    text += u':';
    if (!errorText.empty()) {
        text += errorText;
    } else {
        // No error text held: the failed call's result.
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        text.append(code, code + std::char_traits<char>::length(code));
    }
    ReportTextToDtm(Identity(), text);
}

bool CommunicationPart::AskToStopTransfer(LONG question, LONG title)
{
    // Preset to Yes: a question the frame cannot show stops the transfer.
    LONG answer = kAnswerYes;
    if (auto services = Query<IUserInterfaceServices>()) {
        ScopedBstr text;
        ScopedBstr caption;
        GetToolkitMessage(Identity(), question, text.Receive());
        GetToolkitMessage(Identity(), title, caption.Receive());
        if (FAILED(services->ShowUserMessage(text.Get(), caption.Get(), ScopedVariant(kQuestionStyle), &answer)))
            answer = kAnswerYes;
    }
    return answer == kAnswerYes;
}

}  // namespace k7140
