#include "pages/live_display_pages.h"

#include "pages/notification_pair.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

namespace {

constexpr RowUnitLabel kMeasureUnitRows[] = {{1, 4258}, {4, 4267}, {7, 4276}, {10, 4285}};
constexpr UnitStatic kMeasureUnits[] = {{417, 4258}, {423, 4267}, {426, 4276}, {504, 4285}};
constexpr RowUnitLabel kSecondaryUnitRows[] = {{9, 4313}};
constexpr UnitStatic kSecondaryUnits[] = {{469, 4313}};

// Sensor 2's values and the labels (and group box) that go with them.
constexpr LONG kSecondaryValue2 = 426;
constexpr LONG kSecondaryStatus2 = 428;
constexpr LONG kInputFault2 = 449;
constexpr int kSecondaryValue2Label = 4275;
constexpr int kSecondaryStatus2Label = 4279;
constexpr int kMeasure2GroupBox = 4282;
constexpr int kInputFault2Label = 4303;

// An analog input block as the output page follows it: its target mode, output and status,
// the read record of its output and the rows of that record and of the output's edit.
struct OutputBlock {
    LONG targetMode;
    LONG output;
    LONG status;
    LONG readRecord;
    LONG valueRow;
};
constexpr OutputBlock kOutputBlocks[] = {
    {850, 868, 870, 869, 1},
    {968, 986, 988, 987, 4},
};

constexpr LONG kModeManual = 16;
constexpr ULONG kOutputPeriod = 2000;

const bool kJoined[] = {
    JoinObjectMap<Page_display_measure>(),
    JoinObjectMap<Page_display_scondary>(),
    JoinObjectMap<Page_display_out>(),
};

}  // namespace

HRESULT Page_display_measure::FinalConstruct()
{
    return ConstructWithUnitLabels(kMeasureUnitRows);
}

HRESULT Page_display_measure::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kMeasureUnits, parameterId);
}

HRESULT Page_display_measure::SetRowStateById(LONG parameterId, LONG flags)
{
    const HRESULT hr = PageClass::SetRowStateById(parameterId, flags);
    if (FAILED(hr))
        return hr;
    // The first row of the id decides for its label and the group box around sensor 2.
    if (parameterId == kSecondaryValue2)
        ShowWhileAvailable(parameterId, {kSecondaryValue2Label, kMeasure2GroupBox});
    else if (parameterId == kSecondaryStatus2)
        ShowWhileAvailable(parameterId, {kSecondaryStatus2Label, kMeasure2GroupBox});
    return S_OK;
}

HRESULT Page_display_scondary::FinalConstruct()
{
    return ConstructWithUnitLabels(kSecondaryUnitRows);
}

HRESULT Page_display_scondary::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kSecondaryUnits, parameterId);
}

HRESULT Page_display_scondary::SetRowStateById(LONG parameterId, LONG flags)
{
    const HRESULT hr = PageClass::SetRowStateById(parameterId, flags);
    if (FAILED(hr) || parameterId != kInputFault2)
        return hr;
    ShowWhileAvailable(parameterId, {kInputFault2Label});
    return S_OK;
}

HRESULT Page_display_out::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code != kNotifyRefreshParameter)
            return PageClass::OnHostNotification(code, data);
        ScopedVariant first, second;
        HRESULT hr = GetNotificationPair(data, first.Receive(), second.Receive());
        if (FAILED(hr))
            return hr;
        const LONG id = NotifiedId(first.Get());
        for (const OutputBlock& block : kOutputBlocks) {
            if (id == block.targetMode || id == block.output || id == block.status) {
                if (FAILED(hr = FollowTargetMode(block.targetMode, block.readRecord, block.valueRow)))
                    return hr;
            }
        }
        if (FirstRowOf(id) >= 0 && FAILED(hr = RefreshParameterById(id)))
            return hr;
        return S_OK;
    });
}

HRESULT Page_display_out::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = PageClass::AttachDtm(dtm, attached);
        if (FAILED(hr))
            return hr;
        // The attach stands when the mode cannot be read; the next notification follows it.
        for (const OutputBlock& block : kOutputBlocks)
            FollowTargetMode(block.targetMode, block.readRecord, block.valueRow);
        return S_OK;
    }, attached);
}

// In MAN the output is not re-read (the user sets it) and its edit is editable, or its
// editable bit parked while the page does not allow editing; out of MAN the 2000 ms read
// resumes and the edit is read-only again.
HRESULT Page_display_out::ReadManualMode(LONG modeId, bool* manual)
{
    ScopedVariant mode, number;
    HRESULT hr = GetDtmValue(modeId, mode.Receive());
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = VariantChangeType(number.Receive(), mode.ptr(), 0, VT_I4)))
        return hr;
    *manual = (number.Get().lVal & 0xFF) == kModeManual;
    return S_OK;
}

HRESULT Page_display_out::FollowTargetMode(LONG modeId, LONG readRecordId, LONG valueRow)
{
    bool manual = false;
    HRESULT hr = ReadManualMode(modeId, &manual);
    if (FAILED(hr))
        return hr;
    const LONG readRow = FirstRowOf(readRecordId);
    // The renewal of the reads may dispatch: a mode changed meanwhile has been followed by
    // its own notification, and the rows are left as that following made them.
    const auto modeStayed = [&](bool wasManual) {
        bool now = false;
        return SUCCEEDED(ReadManualMode(modeId, &now)) && now == wasManual;
    };
    if (manual) {
        if (readRow < 0)
            return E_INVALIDARG;
        if (Map()[readRow].cyclicPeriod != 0) {
            if (FAILED(hr = SetCyclicPeriod(readRecordId, 0)))
                return hr;
            if (!modeStayed(true))
                return S_OK;
        }
        const LONG editable = EditingEnabled() ? kRowEditable : kRowEditableParked;
        return SetRowState(valueRow, Map()[valueRow].stateFlags | editable);
    }
    if (readRow >= 0 && Map()[readRow].cyclicPeriod != 0)
        return S_OK;
    if (readRow < 0)
        return E_INVALIDARG;
    if (FAILED(hr = SetCyclicPeriod(readRecordId, kOutputPeriod)))
        return hr;
    if (!modeStayed(false))
        return S_OK;
    // Every row of the output loses the bits: a bit parked on the bar's row would otherwise
    // come back to the edit (by parameter id) when editing is switched on again.
    const LONG output = Map()[valueRow].parameterId;
    for (LONG row = 0; row < RowCount(); ++row) {
        if (Map()[row].parameterId != output)
            continue;
        if (FAILED(hr = SetRowState(row, Map()[row].stateFlags & ~(kRowEditable | kRowEditableParked))))
            return hr;
    }
    return S_OK;
}

LRESULT Page_display_out::OnShowWindow(UINT, WPARAM show, LPARAM, BOOL&)
{
    PrepareShownRows(show);
    pageHidden_ = show == 0;
    if (show == 1) {
        for (LONG row = 0; row < RowCount(); ++row)
            SetRowState(row, Map()[row].stateFlags);
        firstShowPending_ = false;
    }
    const HRESULT hr = RenewCyclicReads();
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace k7140
