// What the frame's user reaches inside a view of the DTM: the view's window, the items of a
// tree by their path, a grid's line of a parameter. Each action sends the messages a user's
// click or keys cause and returns at once: what the view does after it, the caller's loop
// carries out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/window_types.h"

namespace frame {

// The window of an OLE control (IOleWindow), or null.
HWND WindowOf(IUnknown* control);

struct TreeEntry {
    HTREEITEM item;
    std::u16string path;  // the item texts from the root, joined by "\"
    bool leaf;
};
// Every item of the tree, each before its children.
std::vector<TreeEntry> TreeOf(HWND tree);
// The user clicks the tree item of the path; false when there is none.
bool SelectPath(HWND tree, std::u16string_view path);

// The user clicks the item of a list view (the IconView's groups).
void SelectListItem(HWND list, int index);
// The title of a tab, and the user's move of the focus to it (the IconView's pages).
std::u16string TabTitle(HWND tabs, int tab);
void FocusTab(HWND tabs, int tab);

// The grid's window inside its control host, or null.
HWND GridWindow(HWND host);
// Whether a grid's line shows the parameter, by its name in the data set or its label.
bool ShowsParameter(std::string_view line, std::string_view name, std::string_view label);
// The grid's line of the parameter as the user reads it ("label = value [marks]"); empty when
// the grid shows no such line.
std::string GridLine(HWND host, std::string_view name, std::string_view label);
// Whether the grid's line of the parameter shows the value, marked modified.
bool GridShowsModified(HWND host, std::string_view name, std::string_view label, std::u16string_view value);
// The colour of a control's text as it is painted now (its parent's WM_CTLCOLOR answer);
// CLR_INVALID when it paints none.
COLORREF PaintedTextColour(HWND control);
// The user clicks the grid's line of the parameter, types the text and presses Enter; false
// when the grid shows no such line.
bool TypeIntoGrid(HWND host, std::string_view name, std::string_view label, std::u16string_view text);

}  // namespace frame
