// The base of the frame's outside controls: a windowed ActiveX control (the platform's
// composite control with an empty dialog) that shows lines of text and tells them to the
// frame through IControlLines. Its extent comes from its initialisation data.
#pragma once

#include <string>
#include <vector>

#include "controls/control_lines.h"
#include "platform/ui/composite_control.h"

namespace frame_controls {

class LinesControl : public CompositeControlBase, public IControlLines {
public:
    // IControlLines
    HRESULT GetLines(BSTR* lines) override;

protected:
    LinesControl();

    // The lines the control shows now, top to bottom.
    virtual std::vector<std::u16string> Lines() const = 0;
    // The extent in HIMETRIC that the initialisation data gave.
    void SetExtentFromData(SIZE extent);
    // Asks for the control to be drawn again after a change of its lines.
    void Changed();

    template <class T>
    static std::array<InterfaceMapEntry, 18> LinesControlEntries()
    {
        return JoinInterfaceMaps(std::array{InterfaceEntry<T, IControlLines>()}, CompositeControlEntries<T>());
    }
};

}  // namespace frame_controls
