// Stand-ins for the Parametrization view's 37 device pages, registered in the process under
// the real pages' class ids until the page classes exist: dialog pages with the real pages'
// titles (tree paths), an edit field bound to a parameter of their own (1000 + index), and
// one page larger than the view's page area.
#pragma once

#include <functional>
#include <vector>

#include "pageframework/dialog_page.h"
#include "stand_in_pages.h"

namespace k7140::test {

inline constexpr int kDevicePageCount = 37;
// The page larger than the page area (Page_display_out).
inline constexpr int kLargeDevicePage = 21;
inline constexpr int kDeviceEditId = 7101;
inline constexpr LONG kFirstDeviceParameter = 1000;

// Steering of the device pages, apart from the information pages'.
StandInSteering& DeviceSteering();

class StandInDevicePage : public DialogPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<StandInDevicePage>(); }
    explicit StandInDevicePage(int index);
    ~StandInDevicePage() override;

    HRESULT Apply() override;
    // A view that goes stores through this: steered as Apply is.
    HRESULT StoreWhatCanBeStored() override;
    HRESULT TranslateAccelerator(MSG* msg) override;

    int Index() const { return index_; }

private:
    HRESULT Steered(const std::function<HRESULT()>& apply);

    int index_;
};

class ScopedStandInDevicePages {
public:
    ScopedStandInDevicePages();
    ~ScopedStandInDevicePages();
    ScopedStandInDevicePages(const ScopedStandInDevicePages&) = delete;
    ScopedStandInDevicePages& operator=(const ScopedStandInDevicePages&) = delete;

private:
    std::vector<DWORD> cookies_;
};

}  // namespace k7140::test
