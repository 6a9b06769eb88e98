// The ordered lists the DTM walks after its construction: the read list of the data-set
// upload, the write list of the download, the online upload list of the parameterization
// view, the parameters that hold a unit code with their first previous unit, and the
// configured process channels.
//
// Every list entry names a transfer record by id. The read list begins with the
// target-mode records of all five blocks, so that the blocks' modes are known first; it
// then holds every read record block by block, the analog input blocks' target-mode
// records (851, 969) a second time at their own place. The write list writes the
// target-mode records first, so that the device is in the data set's modes when the
// other records arrive.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "catalogue/catalogue_rows.h"
#include "platform/com/wintypes.h"

namespace k7140 {

// Upload of the whole data set (227 entries; 851 and 969 twice).
inline constexpr ULONG kReadList[] = {
    327, 406, 578, 851, 969, 303, 316, 318, 321, 324, 330, 334, 339, 341, 343, 345, 347, 349, 351,
    354, 356, 359, 361, 364, 367, 370, 373, 376, 379, 382, 395, 397, 400, 403, 409, 413, 418, 421,
    424, 427, 430, 433, 436, 439, 442, 444, 446, 448, 450, 452, 455, 458, 461, 464, 467, 470, 472,
    475, 478, 481, 484, 487, 490, 492, 494, 497, 500, 502, 505, 508, 511, 514, 517, 520, 523, 287,
    526, 1064, 1066, 1068, 1070, 533, 536, 295, 539, 542, 544, 546, 548, 551, 554, 567, 569, 572,
    575, 581, 585, 590, 593, 596, 599, 602, 201, 204, 207, 210, 213, 226, 605, 608, 611, 614, 617,
    247, 250, 253, 256, 259, 620, 622, 624, 627, 631, 635, 639, 643, 647, 651, 655, 659, 663, 667,
    671, 675, 679, 683, 687, 691, 695, 699, 703, 707, 711, 715, 719, 723, 727, 731, 735, 739, 743,
    747, 751, 755, 759, 763, 767, 771, 775, 779, 783, 787, 791, 795, 799, 803, 807, 811, 815, 819,
    823, 827, 840, 842, 845, 848, 851, 854, 858, 863, 869, 872, 875, 880, 883, 885, 888, 891, 894,
    897, 900, 903, 906, 909, 916, 923, 930, 937, 942, 945, 958, 960, 963, 966, 969, 972, 976, 981,
    987, 990, 993, 998, 1001, 1003, 1006, 1009, 1012, 1015, 1018, 1021, 1024, 1027, 1034, 1041,
    1048, 1055, 1060,
};


// Download of the data set (132 entries, none twice).
inline constexpr ULONG kWriteList[] = {
    407, 579, 852, 970, 319, 368, 371, 374, 377, 380, 422, 431, 434, 437, 440, 453, 456, 473, 476,
    479, 482, 485, 488, 495, 498, 503, 549, 552, 591, 594, 597, 600, 603, 202, 205, 208, 211, 214,
    227, 606, 609, 612, 615, 618, 248, 251, 254, 257, 260, 625, 628, 632, 636, 640, 644, 648, 652,
    656, 660, 664, 668, 672, 676, 680, 684, 688, 692, 696, 700, 704, 708, 712, 716, 720, 724, 728,
    732, 736, 740, 744, 748, 752, 756, 760, 764, 768, 772, 776, 780, 784, 788, 792, 796, 800, 804,
    808, 812, 816, 820, 824, 843, 846, 849, 889, 892, 1074, 881, 943, 886, 1072, 1073, 895, 907,
    904, 901, 898, 961, 964, 967, 1007, 1010, 1077, 999, 1061, 1004, 1075, 1076, 1013, 1025, 1022,
    1019, 1016,
};


// Upload while the online parameterization view opens (60 entries; 851 and 969 twice).
inline constexpr ULONG kOnlineUploadList[] = {
    421, 937, 851, 1055, 969, 327, 406, 578, 851, 969, 883, 1001, 508, 511, 514, 517, 520, 523, 526,
    287, 1064, 1066, 1068, 1070, 533, 536, 539, 295, 361, 875, 993, 897, 900, 903, 906, 1015, 1018,
    1021, 1024, 318, 343, 345, 347, 339, 341, 373, 303, 316, 397, 382, 395, 569, 554, 567, 842, 827,
    840, 960, 945, 958,
};

// The parameters that hold a unit code, and the unit each of them had before its last
// change: "1001;°C" at first.
inline constexpr ULONG kUnitParameters[] = {420, 877, 995};
inline constexpr USHORT kInitialPreviousUnit = 1001;

// One configured process channel: a value of one "Analog Input (AI) short" module.
struct ConfiguredChannelRow {
    ULONG moduleIndex = 0;
    std::u16string_view name{};      // the channel's id
    std::u16string_view tag{};
    std::u16string_view dataType{};
    std::u16string_view number{};
    std::u16string_view bitPosition{};
    std::u16string_view bitLength{};
};

inline constexpr ConfiguredChannelRow kConfiguredChannels[] = {
    // module, channel name, tag, data type, number, bit position, bit length; the number is the
    // running number over all modules, as a module configuration numbers the same channels
    {0, u"ChannelId_M0_C0", u"AI_IN_Value", u"float", u"0", u"0", u"32"},
    {0, u"ChannelId_M0_C1", u"AI_IN_Status", u"byte", u"1", u"32", u"8"},
    {1, u"ChannelId_M1_C0", u"AI_IN_Value", u"float", u"2", u"40", u"32"},
    {1, u"ChannelId_M1_C1", u"AI_IN_Status", u"byte", u"3", u"72", u"8"},
};

// The channel's FDTProfibusChannelParameterSchema document.
std::u16string ChannelParameterDocument(const ConfiguredChannelRow& channel);

}  // namespace k7140
