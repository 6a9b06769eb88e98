// The frame's user: finds controls by id or by the label before them, clicks, chooses,
// types and presses keys, as a person at the screen would, and lets the frame's message
// loop carry out what follows (the in-place active object has the first word on keys).
#pragma once

#include <initializer_list>
#include <string>

#include "platform/ui/commctrl.h"
#include "platform/ui/window_types.h"

namespace frame {

// Carries out the calling thread's queue as the frame's message loop does.
void PumpFrameMessages();

// The text of a tree-view item, as a user reads it.
std::u16string TreeItemText(HWND tree, HTREEITEM item);

class UiDriver {
public:
    explicit UiDriver(HWND root) : root_(root) {}

    // The first window below the root with the id that a user can see, in tab order, else the
    // first hidden one; null when there is none.
    HWND Find(int id) const;
    // The control a label names: the window after a static (or group box) whose text, with
    // its "&" marks removed, is the label; or a button with that text. Null when none.
    HWND FindByLabel(std::u16string_view label) const;

    void Click(HWND control) const;
    // Opens a combo box's list and clicks the item with the text; false when there is none.
    bool Choose(HWND comboBox, std::u16string_view item) const;
    // Types the characters into whatever has the focus.
    void Type(std::u16string_view text) const;
    void Press(BYTE key, std::initializer_list<BYTE> held = {}) const;

private:
    HWND root_;
};

}  // namespace frame
