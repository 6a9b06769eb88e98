// The owner the embedded parameter controls are given: it hands their events to the page
// framework without keeping it alive. The controls live in the owner's window, which the owner
// destroys when it goes; a control holding the owner itself would keep both forever.
#pragma once

#include "interfaces/IParameterControlEvents.h"
#include "platform/com/com_object.h"

namespace k7140 {

class PageFramework;

class ControlEventsLink : public ComObjectRoot, public DispatchImpl<IParameterControlEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<ControlEventsLink, IParameterControlEvents>()};
        return map;
    }
    HRESULT OnControlEvent(LONG controlId, LONG event, VARIANT data) override;
    void SetTarget(PageFramework* target) { target_ = target; }

private:
    PageFramework* target_ = nullptr;
};

}  // namespace k7140
