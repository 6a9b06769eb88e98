// DATE <-> SYSTEMTIME: days since 30 December 1899, the fraction the time of day.
#include <cmath>

#include "platform/automation/number_text.h"
#include "platform/automation/variant.h"

using namespace automation_detail;

// Only whole seconds are kept: SplitDate yields the day number and the seconds into that day, and
// wMilliseconds is always 0.
INT VariantTimeToSystemTime(DOUBLE time, SYSTEMTIME* system)
{
    if (system == nullptr || !(time >= kMinDate && time < kMaxDate + 1.0 / 86400.0))
        return FALSE;
    long long day = 0;
    int seconds = 0;
    SplitDate(time, day, seconds);
    const CivilDate civil = CivilFromDayNumber(day);
    if (!IsValidCivil(civil))
        return FALSE;
    system->wYear = static_cast<WORD>(civil.year);
    system->wMonth = static_cast<WORD>(civil.month);
    system->wDay = static_cast<WORD>(civil.day);
    // 30 December 1899 was a Saturday (6).
    system->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);
    system->wHour = static_cast<WORD>(seconds / 3600);
    system->wMinute = static_cast<WORD>((seconds / 60) % 60);
    system->wSecond = static_cast<WORD>(seconds % 60);
    system->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(const SYSTEMTIME* system, DOUBLE* time)
{
    if (system == nullptr || time == nullptr)
        return FALSE;
    const CivilDate civil{system->wYear, system->wMonth, system->wDay};
    if (!IsValidCivil(civil) || system->wHour > 23 || system->wMinute > 59 || system->wSecond > 59)
        return FALSE;
    // Before the epoch the fraction is subtracted, because the whole part counts days back while
    // the time of day still runs forward: 29 December 1899 at 6:00 is day -1, stored as -1.25.
    const long long day = DayNumberFromCivil(civil);
    const double fraction = (system->wHour * 3600 + system->wMinute * 60 + system->wSecond) / 86400.0;
    *time = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return TRUE;
}
