// The stand-in frame shows a DTM's function list and its user interfaces: the list the frame
// is offered, a function's view opened and closed, the list in another language, and the
// release of a DTM while a view is open, which the user is asked about.
#pragma once

#include <string>
#include <vector>

#include "lib/demo_step.h"

namespace frame {

struct ListedFunction {
    LONG id = 0;
    std::u16string name;  // fdt:name
    bool enabled = false;
};

// The functions of a DTMFunctionsSchema list, in order (standard functions and functions).
std::vector<ListedFunction> ReadFunctionList(const std::u16string& list);

bool ShowFunctionsAndUserInterfaces(DemoContext& context);

}  // namespace frame
