// The enumeration lists of the catalogue: for every enumeration and bit-enumeration
// parameter, its allowed values with the texts shown when no translation is loaded.
//
// An entry is the decimal value, a semicolon and the text ("1001;°C"); entries stand in
// the order shown to the user, which is not always numeric order. In a bit enumeration
// every non-zero value is one bit and an entry of value 0 names the state without a bit.
// Texts are UTF-8 here and become UTF-16 when a record is built.
#pragma once

#include <string_view>

#include "catalogue/catalogue_rows.h"

namespace k7140 {

// Used by 302, 306, 381, 553, 826, 944.
inline constexpr std::string_view kReservedValueList[] = {"250;Not used"};

// Used by 304.
inline constexpr std::string_view kPhysicalBlockObjectList[] = {"1;Physical Block"};

// Used by 305.
inline constexpr std::string_view kTransmitterClassList[] = {"1;Transmitter"};

// Used by 309, 388, 560, 833, 951.
inline constexpr std::string_view kProfileClassList[] = {
    "16385;PROFIBUS PA, Compact Class A",
    "16386;PROFIBUS PA, Compact Class B",
    "16513;PROFIBUS PA, Simple Class A",
    "16514;PROFIBUS PA, Simple Class B",
};

// Used by 310, 389, 561, 834, 952.
inline constexpr std::string_view kProfileRevisionList[] = {"768;3.0"};

// Used by 326, 329, 331, 405, 408, 410, 577, 580, 582.
inline constexpr std::string_view kAutoModeList[] = {"8;AUTO"};

// Used by 332, 411, 583.
inline constexpr std::string_view kNormalModeList[] = {
    "2;Remote Cascade (RCAS)",
    "8;AUTO",
    "16;MAN",
    "32;Local Override (LO)",
    "128;Out of Service (O/S)",
};

// Used by 333, 335, 336, 337, 412, 414, 415, 416, 584, 586, 587, 588.
inline constexpr std::string_view kUpdateAlarmBitList[] = {"0;No Alarm", "32768;Parameter modification"};

// ManufacturerIdList (117 entries, used by 342): ManufacturerIdList() below.

// Used by 348.
inline constexpr std::string_view kDiagnosisBitList[] = {
    "0;Status OK",
    "1;Hardware failure electronics.",
    "2;Hardware failure mechanics.",
    "4;Motor temperature too high.",
    "8;Electronics temperature too high.",
    "16;Memory checksum error.",
    "32;Failure in measurement.",
    "64;Device not initialized.",
    "128;Selfcalibration failed.",
    "256;Zero point error (limit position).",
    "512;Power supply failed.",
    "1024;Configuration not valid.",
    "2048;New start-up (warm startup) carried out.",
    "4096;Restart (cold startup) carried out.",
    "8192;Maintenance required.",
    "16384;Characterization invalid.",
    "2147483648;More information available.",
};

// Used by 350, 352, 355, 357.
inline constexpr std::string_view kStatusOkList[] = {"0;Status OK"};

// Used by 353: the diagnosis bits without the entry of value 0.
inline constexpr EnumerationEntries kDiagnosisMaskBitList = EnumerationEntries(kDiagnosisBitList).subspan(1);

// Used by 360.
inline constexpr std::string_view kWriteLockingList[] = {"2457;Off", "0;On"};

// Used by 363.
inline constexpr std::string_view kFactoryResetList[] = {
    "0;No function",
    "1;Factory Reset",
    "2506;Warm start",
    "2712;Reset Address to '126'",
};

// Used by 375, 940, 1058.
inline constexpr std::string_view kDisabledEnabledList[] = {"0;Disabled", "1;Enabled"};

// Used by 378.
inline constexpr std::string_view kIdentNumberSelectorList[] = {"0;Profile specific", "1;Manufacturer specific"};

// Used by 383, 555.
inline constexpr std::string_view kTransducerBlockObjectList[] = {"3;Transducer Block"};

// Used by 384.
inline constexpr std::string_view kTransducerParentClassList[] = {"240;QX Transducer"};

// Used by 385, 557.
inline constexpr std::string_view kTransducerClassList[] = {
    "1;Thermocouple (TC)",
    "2;Thermoresistance (RTD)",
    "3;Pyrometer",
    "250;Not used",
    "251;None",
    "252;Unknown",
    "253;Special",
};

// Status byte values of PROFIBUS PA profile 3.0. Used by 419, 425, 428, 506, 870, 939, 988, 1057.
inline constexpr std::string_view kStatusCodeList[] = {
    "0;Bad",
    "1;Bad, Limit underflow",
    "2;Bad, Limit overflow",
    "3;Bad, Value constant.",
    "4;Bad, Value not accepted",
    "5;Bad, Value not accepted, Limit underflow",
    "6;Bad, Value not accepted, Limit overflow",
    "7;Bad, Value not accepted, Value constant",
    "8;Bad, Not connected",
    "9;Bad, Not connected, Limit underflow",
    "10;Bad, Not connected, Limit overflow",
    "11;Bad, Not connected, Value constant",
    "12;Bad, Device failure",
    "13;Bad, Device failure, Limit underflow",
    "14;Bad, Device failure, Limit overflow",
    "15;Bad, Device failure, Value constant",
    "16;Bad, Sensor failure",
    "17;Bad, Sensor failure, Limit underflow",
    "18;Bad, Sensor failure, Limit overflow",
    "19;Bad, Sensor failure, Value constant",
    "20;Bad, Last value (no communication)",
    "21;Bad, Last value (no communication), Limit underflow",
    "22;Bad, Last value (no communication), Limit overflow",
    "23;Bad, Last value (no communication), Value constant",
    "24;Bad, No value (no communication)",
    "25;Bad, No value (no communication), Limit underflow",
    "26;Bad, No value (no communication), Limit overflow",
    "27;Bad, No value (no communication), Value constant",
    "28;Bad, Out of service",
    "29;Bad, Out of service, Limit underflow",
    "30;Bad, Out of service, Limit overflow",
    "31;Bad, Out of service, Value constant",
    "32;Bad, Value not supported",
    "33;Bad, Value not supported, Limit underflow",
    "34;Bad, Value not supported, Limit overflow",
    "35;Bad, Value not supported, Value constant",
    "64;Uncertain",
    "65;Uncertain, Limit underflow",
    "66;Uncertain, Limit overflow",
    "67;Uncertain, Value constant",
    "68;Uncertain, Last usable value",
    "69;Uncertain, last usable value, Limit underflow",
    "70;Uncertain, Last usable value, Limit overflow",
    "71;Uncertain, Last usable value, Value constant",
    "72;Uncertain, Substitute value",
    "73;Uncertain, Substitute value, Limit underflow",
    "74;Uncertain, Substitute value, Limit overflow",
    "75;Uncertain, Substitute value, Value constant",
    "76;Uncertain, O/S initial value",
    "77;Uncertain, O/S initial value, Limit underflow",
    "78;Uncertain, O/S initial value, Limit overflow",
    "79;Uncertain, O/S initial value, Value constant",
    "80;Uncertain, Value not accurate",
    "81;Uncertain, Value not accurate, Limit underflow",
    "82;Uncertain, Value not accurate, Limit overflow",
    "83;Uncertain, Value not accurate, Value constant",
    "84;Uncertain, Out of range",
    "85;Uncertain, Out of range, Limit underflow",
    "86;Uncertain, Out of range, Limit overflow",
    "87;Uncertain, Out of range, Value constant",
    "88;Uncertain, Sub-normal",
    "89;Uncertain, Sub-normal, Limit underflow",
    "90;Uncertain, Sub-normal, Limit overflow",
    "91;Uncertain, Sub-normal, Value constant",
    "92;Uncertain, Configuration error",
    "93;Uncertain, Configuration error, Limit underflow",
    "94;Uncertain, Configuration error, Limit overflow",
    "95;Uncertain, Configuration error, Value constant",
    "128;Good",
    "129;Good, Limit underflow",
    "130;Good, Limit overflow",
    "131;Good, Value constant",
    "132;Good, Update event",
    "133;Good, Update event, Limit underflow",
    "134;Good, Update event, Limit overflow",
    "135;Good, Update event, Value constant",
    "136;Good, Warning Limit",
    "137;Good, Warning Limit underflow",
    "138;Good, Warning Limit overflow",
    "139;Good, Warning Limit, Value constant",
    "140;Good, Alarm Limit",
    "141;Good, Alarm Limit underflow",
    "142;Good, Alarm Limit overflow",
    "143;Good, Alarm Limit, Value constant",
    "144;Good, Unacknowledged block alarm",
    "145;Good, Unacknowledged block alarm, Limit underflow",
    "146;Good, Unacknowledged block alarm, Limit overflow",
    "147;Good, Unacknowledged block alarm, Value constant",
    "148;Good, Unacknowledged Warning",
    "149;Good, Unacknowledged Warning, Limit underflow",
    "150;Good, Unacknowledged Warning, Limit overflow",
    "151;Good, Unacknowledged Warning, Value constant",
    "152;Good, Unacknowledged Alarm",
    "153;Good, Unacknowledged Alarm, Limit underflow",
    "154;Good, Unacknowledged Alarm, Limit overflow",
    "155;Good, Unacknowledged Alarm, Value constant",
    "160;Good, Initiate fail-safe",
    "161;Good, Initiate fail-safe, Limit underflow",
    "162;Good, Initiate fail-safe, Limit overflow",
    "163;Good, Initiate fail-safe, Value constant",
};


// Used by 420.
inline constexpr std::string_view kPrimaryValueUnitList[] = {
    "1240;V",
    "1243;mV",
    "1244;µV",
    "1281;Ohm",
    "1284;kOhm",
    "1342;%",
    "1000;K",
    "1001;°C",
    "1002;°F",
    "1003;°R",
};

// Used by 429.
inline constexpr std::string_view kSensorMeasTypeList[] = {
    "0;Sensor 1",
    "1;Sensor 2",
    "128;Sensor 1 - Sensor 2",
    "129;Sensor 2 - Sensor 1",
    "192;Average",
    "193;Average Sensor 1 or Sensor 2",
    "220;Sensor 1, Sensor 2 not available",
    "221;Sensor 1, Sensor 2 if Sensor 1 is bad",
    "222;Sensor 2, Sensor 1 if Sensor 2 is bad",
};

// Used by 432, 493.
inline constexpr std::string_view kLinearizationTypeList[] = {
    "0;No Linearization",
    "1;Linearization table",
    "100;Pt10 (IEC)",
    "101;Pt50 (IEC)",
    "102;Pt100 (IEC)",
    "103;Pt200 (IEC)",
    "104;Pt500 (IEC)",
    "105;Pt1000",
    "106;Pt10 (JIS)",
    "107;Pt50 (JIS)",
    "108;Pt100 (JIS)",
    "122;Ni50 (DIN)",
    "123;Ni100 (DIN)",
    "124;Ni120 (DIN)",
    "125;Ni1000 (DIN)",
    "126;Cu10",
    "127;Cu100",
    "128;TC type B",
    "129;TC type C",
    "130;TC type D",
    "133;TC type J",
    "134;TC type K",
    "135;TC type N",
    "136;TC type R",
    "137;TC type S",
    "138;TC type T",
    "139;TC type L",
    "140;TC type U",
    "240;Custom defined TC",
    "241;Custom defined RTD",
    "242;PtX (X factor of PtX) (IEC)",
    "243;NiX (X factor of NiX) (DIN)",
    "244;CuX (X factor of CuX)",
    "245;PtX (X factor of PtX) (JIS)",
};

// Used by 445.
inline constexpr std::string_view kInputFaultGeneralList[] = {
    "0;Inputs(s) OK",
    "1;Reference junction error",
    "2;Hardware Error",
};

// Used by 447, 449, 499.
inline constexpr std::string_view kInputFaultList[] = {
    "0;Inputs(s) OK",
    "1;Underrange",
    "2;Overrange",
    "4;Lead breakage",
    "8;Short circuit",
};

// Used by 451, 454, 501.
inline constexpr std::string_view kSensorWireCheckList[] = {
    "0;Wire break and short-circuit detection",
    "1;Lead breakage detection",
    "2;Short circuit detection",
    "3;Disabled",
};

// Used by 471.
inline constexpr std::string_view kReferenceJunctionTypeList[] = {
    "0;No refrence",
    "1;Internal",
    "2;External",
    "3;Sensor, 2-wire",
    "4;Sensor, 3-wire",
};

// Used by 477.
inline constexpr std::string_view kSensorConnectionList[] = {
    "0;2 wires",
    "1;3 wires",
    "2;4 wires",
};

// Used by 486.
inline constexpr std::string_view kSensorConnectionTwoWireList[] = {"0;2 wires", "1;3 wires"};

// Used by 519, 532.
inline constexpr std::string_view kCalibrationMethodList[] = {"103;Factory trim standard", "104;User trim standard"};

// Used by 541.
inline constexpr std::string_view kHardwareErrorList[] = {
    "0;hardware OK",
    "1;Input power supply error",
    "2;Input initialization error",
    "4;Input communication error",
    "8;Internal temperature sensor error",
    "16;Device not factory calibrated",
};

// Used by 556.
inline constexpr std::string_view kLinearizationParentClassList[] = {"240;QX Linearization"};

// Used by 828, 946.
inline constexpr std::string_view kFunctionBlockObjectList[] = {"2;Function Block"};

// Used by 829, 947.
inline constexpr std::string_view kInputParentClassList[] = {"1;Input"};

// Used by 830, 948.
inline constexpr std::string_view kAnalogInputClassList[] = {"1;Analog Input"};

// Used by 850, 853, 855, 856, 968, 971, 973, 974.
inline constexpr std::string_view kAnalogInputModeList[] = {
    "8;AUTO",
    "16;MAN",
    "128;Out of Service (O/S)",
};

// Used by 857, 859, 860, 861, 975, 977, 978, 979.
inline constexpr std::string_view kAnalogInputAlarmBitList[] = {
    "0;No Alarm",
    "512;Upper Limit Alarm",
    "1024;Upper Limit Warning",
    "2048;Lower Limit Alarm",
    "4096;Lower Limit Warning",
    "32768;Parameter modification",
};

// UnitCodeList (521 entries, used by 877, 995): UnitCodeList() below.

// Used by 878, 996.
inline constexpr std::string_view kDecimalPointList[] = {
    "0;0",
    "1;1",
    "2;2",
    "3;3",
    "4;4",
    "5;5",
    "6;6",
};

// Used by 879, 997.
inline constexpr std::string_view kLinearTypeList[] = {"0;Linear"};

// Used by 882, 1000.
inline constexpr std::string_view kAnalogInputChannelList[] = {
    "281;Primary Value",
    "283;Sensor 1 Value",
    "342;Internal Temperature",
};

// Used by 887, 1005.
inline constexpr std::string_view kFailSafeTypeList[] = {"1;Storing last valid Output Value.", "2;The calculated output value is incorrect"};

// Used by 910, 1028.
inline constexpr std::string_view kHiHiAlarmStateList[] = {"0;No Alarm", "1;Upper Limit Alarm"};

// Used by 917, 1035.
inline constexpr std::string_view kHiAlarmStateList[] = {"0;No Warning", "1;Upper Limit Warning"};

// Used by 924, 1042.
inline constexpr std::string_view kLoAlarmStateList[] = {"0;No Warning", "1;Lower Limit Warning"};

// Used by 931, 1049.
inline constexpr std::string_view kLoLoAlarmStateList[] = {"0;No Alarm", "1;Lower Limit Alarm"};

// The PROFIBUS PA manufacturer identifiers 1 to 113 in ascending order, then 250 to 253.
// Identifier kNorvelManufacturerId reads "Norvel"; identifiers whose published name is
// not known here read "Manufacturer <id>".
EnumerationEntries ManufacturerIdList();

// The PROFIBUS PA unit codes 1000 to 1520 in ascending order with their symbols; codes
// whose symbol is not known here read "Unit <code>".
EnumerationEntries UnitCodeList();

}  // namespace k7140
