#include "pageframework/colour_scheme.h"

#include "pageframework/parameter_map.h"
#include "platform/ui/gdi.h"

namespace k7140 {
namespace {

struct SchemeEntry {
    const char* indicator;
    COLORREF text;
    COLORREF background;
    COLORREF indicatorColour;
};

constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

// By scheme index: editable counts 4, modified 2, invalid 1.
constexpr SchemeEntry kDefaultScheme[] = {
    {"", kSchemeDefaultText, kSchemeButtonFace, kSchemeGrayText},
    {"", kSchemeDefaultText, kSchemeButtonFace, kSchemeGrayText},
    {"", kSchemeDefaultText, kSchemeButtonFace, kSchemeGrayText},
    {"", kSchemeDefaultText, kSchemeButtonFace, kSchemeGrayText},
    {"", kSchemeDefaultText, kSchemeEditableBackground, kSchemeDefaultText},
    {"!", kRed, kSchemeEditableBackground, kRed},
    {"*", kBlue, kSchemeEditableBackground, kBlue},
    {"!", kRed, kSchemeEditableBackground, kRed},
};

constexpr int kDefaultStateToIndex[] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void ColourScheme::Reset()
{
    stateCount = 8;
    for (int j = 0; j < kSchemeSlots; ++j) {
        const bool used = j < 8;
        stateToIndex[j] = used ? kDefaultStateToIndex[j] : 0;
        indicatorTexts[j] = used ? kDefaultScheme[j].indicator : "";
        textColours[j] = used ? kDefaultScheme[j].text : 0;
        backgroundColours[j] = used ? kDefaultScheme[j].background : 0;
        indicatorColours[j] = used ? kDefaultScheme[j].indicatorColour : 0;
    }
}

int ColourScheme::IndexOf(LONG rowFlags) const
{
    const int state = static_cast<int>(rowFlags & 7);
    for (int j = 0; j < stateCount && j < kSchemeSlots; ++j) {
        if (stateToIndex[j] == state)
            return j;
    }
    return -1;
}

COLORREF ResolveSchemeColour(COLORREF colour, DWORD colourWord)
{
    switch (colour) {
    case kSchemeDefaultText:
        if (colourWord & kColourProgressBar)
            return GetSysColor(COLOR_HIGHLIGHT);
        return GetSysColor((colourWord & kColourButtonText) ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
    case kSchemeGrayText:
        return GetSysColor(COLOR_GRAYTEXT);
    case kSchemeEditableBackground:
        return GetSysColor((colourWord & kColourButtonFaceBackground) ? COLOR_BTNFACE : COLOR_WINDOW);
    case kSchemeButtonFace:
        return GetSysColor(COLOR_BTNFACE);
    default:
        return colour;
    }
}

}  // namespace k7140
