// Stand-ins for the IconView's eleven information pages, registered in the process under
// the real pages' class ids until the page classes exist: information pages with the grid,
// a few rows each and an edit field, whose creation, Apply and keys a test can steer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pageframework/information_page.h"

namespace k7140::test {

// The edit field of every stand-in page.
inline constexpr int kStandInEditId = 7001;

// The parameter ids of the stand-in pages, by page index (317, the tag description, on pages 0 and 2).
const std::vector<std::vector<LONG>>& StandInPageIds();

struct StandInSteering {
    std::set<int> uncreatable;            // pages whose class cannot be created
    std::map<int, HRESULT> applyAnswers;  // Apply answers this instead of applying
    std::function<void(int page)> duringApply;  // runs inside Apply, before the page applies
    bool consumeEscape = false;           // the current page keeps Escape for itself
    std::vector<int> applied;             // the pages whose Apply ran, in order
    int alive = 0;
};
StandInSteering& Steering();

class StandInPage : public InformationPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<StandInPage>(); }
    explicit StandInPage(int index);
    ~StandInPage() override;

    HRESULT Apply() override;
    // A view that goes stores through this: steered as Apply is.
    HRESULT StoreWhatCanBeStored() override;
    HRESULT TranslateAccelerator(MSG* msg) override;

    int Index() const { return index_; }

private:
    HRESULT Steered(const std::function<HRESULT()>& apply);

    int index_;
};

// The eleven classes registered for the scope, steering reset.
class ScopedStandInPages {
public:
    ScopedStandInPages();
    ~ScopedStandInPages();
    ScopedStandInPages(const ScopedStandInPages&) = delete;
    ScopedStandInPages& operator=(const ScopedStandInPages&) = delete;

private:
    std::vector<DWORD> cookies_;
};

}  // namespace k7140::test
