// The page catalogue: the one table of the fifty page classes, with each page's identity,
// registration form, dialog, strings, row count and place in the views. The module's object
// map, its string table, the views' page lists and the tests all read it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"

namespace k7140 {

// How a page class is registered: "X Ctrl" with the control entries, or plain "X Class".
enum class PageForm { Control, Plain };

// The view whose property map lists a page.
enum class PageView { None, IconView, Parametrization };

// The group a page belongs to; the groups of live display, trend, reset and simulation output
// have behaviour of their own, the others are data only.
enum class PageGroup {
    Alarm,
    BlockStatus,
    Setting,  // block mode, channel and write locking
    SensorCalibration,
    SimulationInput,
    LiveDisplay,
    Trend,
    Reset,
    SimulationOutput,
    Information,
};

struct PageCatalogueRow {
    const char16_t* className;
    CLSID clsid;
    IID iid;  // of the class's dual interface IPage_<name without Page_>
    const char16_t* progIdShort;  // between "NORVEL_K7140." and the version
    UINT scriptId;
    PageForm form;
    UINT dialogId;
    short dialogWidth;  // dialog units
    short dialogHeight;
    UINT titleId;
    const char16_t* title;  // the tree path of a dialog page, a caption of an information page
    UINT helpFileId;
    UINT docStringId;
    LONG rows;  // Parameter Map rows without the terminator
    PageView view;
    int viewIndex;  // the page's index in its view's property map; -1 without a view
    PageGroup group;
};

// The fifty rows, in alphabetical order of the class names.
std::span<const PageCatalogueRow> PageCatalogue();

// Null when no page class has that name or class id.
const PageCatalogueRow* FindPageByName(std::u16string_view className);
const PageCatalogueRow* FindPageByClassId(REFCLSID clsid);

// The pages a view lists, by their index in its property map.
std::vector<const PageCatalogueRow*> ViewPages(PageView view);

// "NORVEL_K7140.<short>.1" and the version-independent "NORVEL_K7140.<short>".
std::u16string PageProgId(const PageCatalogueRow& row);
std::u16string PageVersionIndependentProgId(const PageCatalogueRow& row);
// The interface name, "IPage_" and the class name without its "Page_".
std::u16string PageInterfaceName(const PageCatalogueRow& row);
// The registered user type: "<class> Ctrl" or "<class> Class".
std::u16string PageRegisteredClassName(const PageCatalogueRow& row);
// The placeholders of the help-file and doc strings: "PAGE_<NAME> Help" and
// "PAGE_<NAME> DocString" for a control-form class, "Help File Name" and "Your Help String"
// for a plain one.
std::u16string PageHelpFileText(const PageCatalogueRow& row);
std::u16string PageDocStringText(const PageCatalogueRow& row);

// Pages whose class adds behaviour of its own beyond data.
bool PageHasOwnBehaviour(const PageCatalogueRow& row);

}  // namespace k7140
