// The colour scheme of a page or view: per combination of the row state bits editable (0x01),
// modified (0x02) and invalid (0x04) an indicator text, a text colour, a background colour
// and an indicator colour. Four symbolic colours stand for system colours, resolved with
// the row's colour word at each use.
#pragma once

#include <array>
#include <string>

#include "platform/ui/window_types.h"

namespace k7140 {

inline constexpr int kSchemeSlots = 10;

// Symbolic colours.
inline constexpr COLORREF kSchemeDefaultText = 0x10000000;       // highlight / button text / window text
inline constexpr COLORREF kSchemeGrayText = 0x209C9C9C;          // COLOR_GRAYTEXT
inline constexpr COLORREF kSchemeEditableBackground = 0x30FFFFFF;  // button face / window
inline constexpr COLORREF kSchemeButtonFace = 0x40A0A0A0;        // COLOR_BTNFACE

// Colour word bits besides kColourWordUncoloured.
inline constexpr DWORD kColourButtonFaceBackground = 0x01;
inline constexpr DWORD kColourButtonText = 0x02;
inline constexpr DWORD kColourChildren = 0x04;
inline constexpr DWORD kColourProgressBar = 0x08;

struct ColourScheme {
    int stateCount = 0;
    std::array<int, kSchemeSlots> stateToIndex{};
    std::array<std::string, kSchemeSlots> indicatorTexts;
    std::array<COLORREF, kSchemeSlots> textColours{};
    std::array<COLORREF, kSchemeSlots> backgroundColours{};
    std::array<COLORREF, kSchemeSlots> indicatorColours{};

    // The default scheme.
    void Reset();
    // The scheme index j whose map entry equals flags AND 7; -1 when none has it.
    int IndexOf(LONG rowFlags) const;
};

// A scheme colour resolved for a row: the symbolic colours by the colour word, any other
// value as it is.
COLORREF ResolveSchemeColour(COLORREF colour, DWORD colourWord);

}  // namespace k7140
