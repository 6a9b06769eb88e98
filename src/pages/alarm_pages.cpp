#include "pages/alarm_pages.h"

namespace k7140 {

namespace {

// The limits' unit statics: rows 0 to 3 in the page's copy, and by parameter id.
constexpr RowUnitLabel kLimit1Rows[] = {{0, 4345}, {1, 4349}, {2, 4353}, {3, 4357}};
constexpr RowUnitLabel kLimit2Rows[] = {{0, 4381}, {1, 4385}, {2, 4389}, {3, 4393}};
constexpr UnitStatic kLimit1Units[] = {{896, 4345}, {899, 4349}, {902, 4353}, {905, 4357}};
constexpr UnitStatic kLimit2Units[] = {{1014, 4381}, {1017, 4385}, {1020, 4389}, {1023, 4393}};

// The alarm values' unit statics of the state pages; their rows keep no unit label.
constexpr UnitStatic kState1Units[] = {{914, 6082}, {921, 6097}, {928, 6110}, {935, 6123}};
constexpr UnitStatic kState2Units[] = {{1032, 6134}, {1039, 6149}, {1046, 6162}, {1053, 6175}};

const bool kJoined[] = {
    JoinObjectMap<Page_alarm_lim_1>(),   JoinObjectMap<Page_alarm_lim_2>(), JoinObjectMap<Page_alarm_state_1>(),
    JoinObjectMap<Page_alarm_state_2>(), JoinObjectMap<Page_alarm_sum_1>(), JoinObjectMap<Page_alarm_sum_2>(),
};

}  // namespace

HRESULT Page_alarm_lim_1::FinalConstruct()
{
    return ConstructWithUnitLabels(kLimit1Rows);
}

HRESULT Page_alarm_lim_1::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kLimit1Units, parameterId);
}

HRESULT Page_alarm_lim_2::FinalConstruct()
{
    return ConstructWithUnitLabels(kLimit2Rows);
}

HRESULT Page_alarm_lim_2::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kLimit2Units, parameterId);
}

HRESULT Page_alarm_state_1::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kState1Units, parameterId);
}

HRESULT Page_alarm_state_2::UpdateUnitLabel(LONG parameterId)
{
    return ShowUnitInStatic(kState2Units, parameterId);
}

}  // namespace k7140
