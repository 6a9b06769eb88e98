// The sink of the keyboard hook (not a dual interface: a MSG* is no automation type).
#pragma once

#include "platform/com/unknown.h"
#include "platform/system/messages.h"

struct IKeyboardHookEvents : IUnknown {
    static constexpr IID kIid = MakeGuid("{142C893B-0426-11D5-9975-00105A3C305E}");

    // S_OK consumes the message; S_FALSE passes it on.
    virtual HRESULT OnKeyMessage(MSG* msg) = 0;
};
inline constexpr const IID& IID_IKeyboardHookEvents = IKeyboardHookEvents::kIid;
