#include "stand_in_pages.h"

#include "platform/automation/string_resources.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "views/view_pages.h"

namespace k7140::test {
namespace {

constexpr int kPageCount = 11;
constexpr UINT kFirstTitle = 1400;

constexpr StringTableEntry kTitles[] = {
    {kFirstTitle + 0, u"Device"},      {kFirstTitle + 1, u"Description"}, {kFirstTitle + 2, u"General"},
    {kFirstTitle + 3, u"Sensor 1"},    {kFirstTitle + 4, u"Sensor 2"},    {kFirstTitle + 5, u"Reference Junction"},
    {kFirstTitle + 6, u"Custom RTD"},  {kFirstTitle + 7, u"Custom TC"},   {kFirstTitle + 8, u"Linearization"},
    {kFirstTitle + 9, u"Analog Input 1"}, {kFirstTitle + 10, u"Analog Input 2"},
};

// The address of a static int is unique in the process, so it serves as an instance handle whose
// only use is to key the registered titles; the table is registered once, on the first call.
HINSTANCE StandInResources()
{
    static const int marker = 0;
    static const HINSTANCE handle = [] {
        auto* instance = reinterpret_cast<HINSTANCE>(const_cast<int*>(&marker));
        RegisterStringTable(instance, kTitles);
        return instance;
    }();
    return handle;
}

const DialogItemTemplate kItems[] = {
    {kInformationGridId, u"{5231CC7E-9011-43D0-9A7D-530B3564A164}", u"", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 300, 150},
    {kStandInEditId, WC_EDIT, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 5, 160, 100, 12},
};
const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 310, 180, nullptr, 8, u"MS Sans Serif",
                               kItems, {}};

// The rows of page N, made once from its ids.
template <int N>
std::span<const ParameterMapRow> PageMap()
{
    // Built once for each N: every id of page N becomes one row bound to the grid. For example,
    // page 0 gives rows 317 and 202, followed by a default-constructed row.
    static const std::vector<ParameterMapRow> rows = [] {
        std::vector<ParameterMapRow> made;
        for (LONG id : StandInPageIds()[N])
            made.emplace_back(id, "Value", 0, kInformationGridId, "%d", 0x01, kColourWordUncoloured, nullptr, nullptr,
                              0, -1, 0, 0);
        made.emplace_back();
        return made;
    }();
    return rows;
}

template <int... N>
constexpr std::array<GetParameterMapFunction, sizeof...(N)> MapsOf(std::integer_sequence<int, N...>)
{
    return {&PageMap<N>...};
}
// PageMap needs its page as a template argument, so the integer sequence creates one function
// pointer per index, 0 through 10.
constexpr auto kMaps = MapsOf(std::make_integer_sequence<int, kPageCount>());

const std::vector<CLSID>& Classes()
{
    static const std::vector<CLSID> classes = IconViewPageClasses();
    return classes;
}

const PageClassData& StandInClassData(int index)
{
    // Page i takes class i of IconViewPageClasses and title 1400 + i. Page 5, for example, gets
    // title 1405, "Reference Junction".
    static const std::vector<PageClassData> data = [] {
        std::vector<PageClassData> made;
        for (int page = 0; page < kPageCount; ++page)
            made.push_back({&Classes()[static_cast<std::size_t>(page)], &kTemplate, kFirstTitle + static_cast<UINT>(page),
                            0, 0, kMaps[static_cast<std::size_t>(page)], {}});
        return made;
    }();
    return data[static_cast<std::size_t>(index)];
}

class StandInFactory : public ClassFactoryBase {
public:
    explicit StandInFactory(int index) : index_(index) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // This refusal comes after the pointer and aggregation checks, so a steered failure still
        // leaves *object null.
        if (Steering().uncreatable.count(index_) != 0)
            return E_FAIL;
        return ComObject<StandInPage>::CreateInstance(riid, object, index_);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    int index_;
};

}  // namespace

const std::vector<std::vector<LONG>>& StandInPageIds()
{
    static const std::vector<std::vector<LONG>> ids = {
        {317, 202}, {203}, {317, 204}, {205}, {206}, {207}, {208}, {209}, {210}, {211, 212}, {213},
    };
    return ids;
}

StandInSteering& Steering()
{
    static StandInSteering steering;
    return steering;
}

StandInPage::StandInPage(int index) : InformationPage(StandInClassData(index), StandInResources()), index_(index)
{
    ++Steering().alive;
}

StandInPage::~StandInPage() { --Steering().alive; }

HRESULT StandInPage::Apply() { return Steered([this] { return InformationPage::Apply(); }); }

HRESULT StandInPage::StoreWhatCanBeStored()
{
    return Steered([this] { return InformationPage::StoreWhatCanBeStored(); });
}

// The page is recorded and the hook runs before any forced answer is checked, so a page with a
// forced answer still shows up in `applied` and still runs the hook.
HRESULT StandInPage::Steered(const std::function<HRESULT()>& apply)
{
    Steering().applied.push_back(index_);
    if (Steering().duringApply)
        Steering().duringApply(index_);
    const auto forced = Steering().applyAnswers.find(index_);
    if (forced != Steering().applyAnswers.end())
        return forced->second;
    return apply();
}

HRESULT StandInPage::TranslateAccelerator(MSG* msg)
{
    // Only a key-down Escape is kept, and only while steering asks for it; every other message
    // goes to the base page.
    if (Steering().consumeEscape && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return S_OK;
    return InformationPage::TranslateAccelerator(msg);
}

ScopedStandInPages::ScopedStandInPages()
{
    // Pages from an earlier scope can outlive it, and their destructors still decrement `alive`,
    // so the count carries over the reset.
    const int alive = Steering().alive;
    Steering() = StandInSteering{};
    Steering().alive = alive;
    for (int page = 0; page < kPageCount; ++page) {
        ComPtr<IClassFactory> factory(new StandInFactory(page));
        DWORD cookie = 0;
        // With REGCLS_MULTIPLEUSE, one factory serves every creation of that class for the whole
        // scope.
        CoRegisterClassObject(Classes()[static_cast<std::size_t>(page)], factory.Get(), CLSCTX_INPROC_SERVER,
                              REGCLS_MULTIPLEUSE, &cookie);
        cookies_.push_back(cookie);
    }
}

ScopedStandInPages::~ScopedStandInPages()
{
    // Revoking stops new creations only; pages already made stay alive and keep their count.
    for (DWORD cookie : cookies_)
        CoRevokeClassObject(cookie);
}

}  // namespace k7140::test
