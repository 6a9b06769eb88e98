// The live display pages: measured values, outputs and secondary values, re-read every
// 2000 ms while shown. The measured-value and secondary pages hide sensor 2's controls while
// its values are unavailable; the output page lets the user set an analog input's output by
// hand while the block's target mode is MAN, and stops re-reading it meanwhile.
#pragma once

#include "pages/page_class.h"

namespace k7140 {

class Page_display_measure : public PageClass<Page_display_measure, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_display_measure";
    // The unit statics of the four values, in this page's own map copy.
    HRESULT FinalConstruct();
    HRESULT UpdateUnitLabel(LONG parameterId) override;
    // Also hides or shows sensor 2's labels and group box with its values.
    HRESULT SetRowStateById(LONG parameterId, LONG flags) override;
};

class Page_display_scondary : public PageClass<Page_display_scondary, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_display_scondary";
    HRESULT FinalConstruct();
    HRESULT UpdateUnitLabel(LONG parameterId) override;
    // Also hides or shows the label of sensor 2's fault list with it.
    HRESULT SetRowStateById(LONG parameterId, LONG flags) override;
};

class Page_display_out : public PageClass<Page_display_out, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_display_out";
    // 9986 for a block's target mode or output: the output's cyclic read and editability
    // follow the target mode; the rows of the id are refreshed.
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    // Showing re-applies each row's own state by row index, so that the output edit and the
    // bar bound to the same parameter keep their different states.
    LRESULT OnShowWindow(UINT message, WPARAM show, LPARAM lParam, BOOL& handled) override;
    // A page attached while a block is already in MAN follows it at once.
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;

private:
    HRESULT FollowTargetMode(LONG modeId, LONG readRecordId, LONG valueRow);
    // Whether the block's target mode is MAN, read from the DTM.
    HRESULT ReadManualMode(LONG modeId, bool* manual);
};

}  // namespace k7140
