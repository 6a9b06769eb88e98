// The fixed entries of the object map: the DTM, then (once it is built) the worker.
#pragma once

#include <span>

#include "module/object_map.h"

namespace k7140 {

std::span<const ObjectMapEntry> StaticObjectMapEntries();

// The DTM's three implemented FDT categories.
std::span<const CategoryMapEntry> DtmCategories();

}  // namespace k7140
