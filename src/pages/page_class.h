// The class template of the fifty page classes. A page class is the page framework at one of
// its two levels plus its class data, all found by its class name: identity and strings in
// the page catalogue, its dialog template, its Parameter Map and control name table.
//
//   class Page_channel_1 : public PageClass<Page_channel_1, DialogPage> {
//   public:
//       static constexpr char16_t kClassName[] = u"Page_channel_1";
//   };
//   const bool joined = JoinObjectMap<Page_channel_1>();  // in the class's file
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "module/object_map.h"
#include "pageframework/dialog_page.h"
#include "interfaces/IServiceCommand.h"
#include "pageframework/information_page.h"
#include "pages/page_tables.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "resources/page_catalogue.h"
#include "resources/string_table.h"

namespace k7140 {

// A class's static Parameter Map: its rows and a terminator row, built from the class's table
// once per process (pages of DTMs in two apartments may be created at the same time) and
// never written afterwards. It lives until the module unloads.
class StaticParameterMap {
public:
    constexpr StaticParameterMap() = default;
    StaticParameterMap(const StaticParameterMap&) = delete;
    StaticParameterMap& operator=(const StaticParameterMap&) = delete;

    // The rows with their terminator; empty when they could not be allocated (a later call
    // tries again).
    std::span<const ParameterMapRow> Get(std::span<const PageRowValues> values);
    // How often the rows were built (once at most).
    int Builds() const { return builds_.load(); }

private:
    std::once_flag once_;
    std::vector<ParameterMapRow> rows_;
    std::atomic<int> builds_{0};
};

// What a class's framework part is made from: its catalogue row, its tables, its class data.
struct PageClassRecord {
    const PageCatalogueRow* page = nullptr;
    const PageTables* tables = nullptr;
    PageClassData data{};
};
// The record of a catalogued class; parameterMap is the class's GetParameterMap.
PageClassRecord MakePageClassRecord(std::u16string_view className, GetParameterMapFunction parameterMap);

// A unit static that a page fills by parameter id instead of through the row's unit label.
struct UnitStatic {
    LONG parameterId;
    int staticId;
};

// A unit-label control that a page writes into a row of its own map copy.
struct RowUnitLabel {
    LONG row;
    int staticId;
};

template <class Page, class Level>
class PageClass : public Level {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return Level::template InterfaceMapOf<Page>(); }

    // The class's static Parameter Map, with its terminator; the framework counts its rows and
    // makes each page's own copy of it.
    static std::span<const ParameterMapRow> GetParameterMap() { return staticMap_.Get(Record().tables->rows); }
    static const StaticParameterMap& StaticMap() { return staticMap_; }
    static const PageClassRecord& Record()
    {
        static const PageClassRecord record = MakePageClassRecord(Page::kClassName, &GetParameterMap);
        return record;
    }
    static const CLSID& ClassId() { return Record().page->clsid; }

    // Fails the creation when the class's rows or the page's own copy could not be made.
    HRESULT FinalConstruct()
    {
        if (GetParameterMap().empty())
            return E_OUTOFMEMORY;
        return Level::FinalConstruct();
    }

protected:
    PageClass() : Level(Record().data, ModuleResources()) {}

    // The unit text of the id into its static of the table: nothing for an id outside the
    // table, an empty static for a text that cannot be had. Always S_OK.
    HRESULT ShowUnitInStatic(std::span<const UnitStatic> table, LONG parameterId)
    {
        ScopedBstr text;
        this->GetUnitText(parameterId, text.Receive());  // no text leaves the static empty
        for (const UnitStatic& entry : table) {
            if (entry.parameterId != parameterId)
                continue;
            const std::string unit =
                text.Get() != nullptr ? WideToAnsi(std::u16string_view(text.Get(), SysStringLen(text.Get()))) : "";
            this->WhileFilling([&] { return SetWindowTextA(GetDlgItem(this->Window(), entry.staticId), unit.c_str()); });
            break;
        }
        return S_OK;
    }

    // Asks the DTM to bring its cyclic reads for this page in line with the rows' periods
    // (service command 3 with the page's instance GUID; the DTM asks the page for its list
    // again). E_FAIL when the DTM has no IServiceCommand.
    HRESULT RenewCyclicReads()
    {
        ComPtr<IServiceCommand> service = this->template DtmInterface<IServiceCommand>();
        if (!service)
            return E_FAIL;
        ScopedVariant command(static_cast<LONG>(kServiceRenewCyclicReads));
        ScopedVariant guid(this->InstanceGuid());
        return service->ExecuteCommand(command.Get(), guid.Get());
    }

    // The first row of the id reads at the period from now on; a change is told to the DTM
    // (RenewCyclicReads), whose failure is returned with the new period kept. E_INVALIDARG
    // for an id without a row.
    HRESULT SetCyclicPeriod(LONG parameterId, ULONG period)
    {
        const LONG row = this->FirstRowOf(parameterId);
        if (row < 0)
            return E_INVALIDARG;
        if (this->Map()[row].cyclicPeriod == period)
            return S_OK;
        this->Map()[row].cyclicPeriod = period;
        return RenewCyclicReads();
    }

    // The final construction of a page whose rows show their units in statics of its own:
    // the unit-label controls written into this page's map copy.
    HRESULT ConstructWithUnitLabels(std::span<const RowUnitLabel> labels)
    {
        const HRESULT hr = FinalConstruct();
        if (FAILED(hr))
            return hr;
        SetUnitLabels(labels);
        return S_OK;
    }

    // Shows the controls while the first row of the id is available, hides them while not.
    void ShowWhileAvailable(LONG parameterId, std::initializer_list<int> controls)
    {
        const LONG row = this->FirstRowOf(parameterId);
        const int show = row >= 0 && (this->Map()[row].stateFlags & kRowUnavailable) != 0 ? SW_HIDE : SW_SHOW;
        for (int control : controls)
            ShowWindow(GetDlgItem(this->Window(), control), show);
    }

    // Writes unit-label controls into rows of this page's own map copy.
    void SetUnitLabels(std::span<const RowUnitLabel> labels)
    {
        for (const RowUnitLabel& label : labels)
            if (this->Map().ValidRow(label.row))
                this->Map()[label.row].unitLabelControlId = label.staticId;
    }

private:
    static constinit inline StaticParameterMap staticMap_{};
};

// A page class's entry in the module's object map (class-table order), its registry script
// the class table's.
template <class Page>
bool JoinObjectMap()
{
    static SelfRegisteredEntry entry{{&Page::ClassId(),
                                      [](BOOL doRegister, const std::u16string& modulePath) {
                                          return UpdateRegistryFromClassTable(Page::ClassId(), doRegister, modulePath);
                                      },
                                      &CreateObjectOf<Page>, [] { return static_cast<const char16_t*>(nullptr); },
                                      &NoCategories, nullptr}};
    RegisterSelfEntry(&entry);
    return true;
}

}  // namespace k7140
