// The dialog-page level of the page framework: the pages of label statics, edit fields, combo
// boxes and outside controls. They allow editing only while the DTM is online and has marked
// its pages editable, and hide unavailable rows.
#pragma once

#include "pageframework/parameter_page.h"

namespace k7140 {

class DialogPage : public ParameterPage {
public:
    template <class T>
    static std::span<const InterfaceMapEntry> InterfaceMapOf()
    {
        static constexpr auto map = PageEntries<T>();
        return map;
    }

    HRESULT SetDtmState(LONG state) override;
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    HRESULT SetRowState(LONG row, LONG flags) override;

    bool Online() const { return online_; }
    bool Editable() const { return editable_; }

protected:
    DialogPage(const PageClassData& data, HINSTANCE resources) : ParameterPage(data, resources) {}

private:
    // Editing is on while the DTM is online and its last 9994 said editable.
    BOOL EditingAllowed() const { return online_ && editable_ ? TRUE : FALSE; }

    bool online_ = false;
    bool editable_ = true;
};

}  // namespace k7140
