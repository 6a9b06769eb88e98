// Conversion of a value between two units of the transmitter's unit codes: temperatures
// (K 1000, °C 1001, °F 1002, °R 1003), voltages (V 1240, mV 1243, µV 1244) and resistances
// (Ohm 1281, kOhm 1284). Computed in double precision, answered as a 32-bit float.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

namespace k7140 {

// Unit codes the relations and device rules decide by.
inline constexpr ULONG kUnitKelvin = 1000;
inline constexpr ULONG kUnitCelsius = 1001;
inline constexpr ULONG kUnitFahrenheit = 1002;
inline constexpr ULONG kUnitRankine = 1003;
inline constexpr ULONG kUnitMilliAmpere = 1211;
inline constexpr ULONG kUnitVolt = 1240;
inline constexpr ULONG kUnitMilliVolt = 1243;
inline constexpr ULONG kUnitMicroVolt = 1244;
inline constexpr ULONG kUnitOhm = 1281;
inline constexpr ULONG kUnitKiloOhm = 1284;
inline constexpr ULONG kUnitPercent = 1342;

inline constexpr bool IsTemperatureUnit(LONG unit) { return unit >= 1000 && unit <= 1003; }

// A value (a temperature, a voltage, a resistance) from one unit into another. E_FAIL for a
// pair without a conversion, a unit into itself too; *value is then unchanged.
HRESULT ConvertUnitValue(ULONG from, ULONG to, float* value);

// A difference of two values (a bias, a hysteresis): only the scale changes, so K and °C
// (and °F and °R) give the same difference and a zero difference stays zero. E_FAIL as above.
HRESULT ConvertUnitDifference(ULONG from, ULONG to, float* value);

}  // namespace k7140
