// The stand-in frame switching a DTM's language: it names the translation file beside the
// module and the languages the DTM offers, then sets German, French (which the file does not
// list) and English again, and shows a parameter name and a mode entry after each switch.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// True when German and English are taken, French is refused and English restores the texts.
bool ShowLanguages(DemoContext& context);

}  // namespace frame
