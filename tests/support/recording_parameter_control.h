// An outside parameter control for the page framework's tests: a small composite control that
// answers IParameterControl and ITranslatable, records every call with the number of the
// instance (in creation order) and answers as the test says.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interfaces/IParameterControl.h"
#include "interfaces/IParameterControlEvents.h"
#include "interfaces/ITranslatable.h"
#include "platform/automation/scoped_variant.h"
#include "support/test_composite_control.h"

namespace k7140::test {

inline constexpr CLSID CLSID_RecordingParameterControl = MakeGuid("{8C1D6F32-2B7E-4A51-9E0C-6D2F3A41B7E2}");

struct RecordingControlLog {
    std::vector<std::string> calls;      // "c1 SetDtm", "c1 AddParameter 301 Label %s", ...
    std::string failing;                 // a call ("c2 SetOwner") that answers E_FAIL
    std::string declining;               // a call that answers ok false
    bool translatable = true;            // whether the controls answer ITranslatable
    std::map<LONG, ScopedVariant> values;  // what GetValue answers by id (none: E_FAIL)
    bool takesFocus = true;              // FocusParameter's handled
    int created = 0;
    std::vector<ComPtr<IParameterControlEvents>> owners;  // by instance, for events
    // Runs inside each call, after it is recorded, with its record: what the user or the frame
    // does while a control that dispatches its messages is called.
    std::function<void(const std::string&)> during;
};
RecordingControlLog& RecordingLog();

// The class object (one reference for the caller).
IClassFactory* NewRecordingControlFactory();

}  // namespace k7140::test
