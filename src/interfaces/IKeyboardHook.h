// The outside keyboard-hook object: while started it offers the keyboard messages (and
// WM_TIMER) its thread takes from its queue to the sinks advised on its connection point
// for IKeyboardHookEvents; a sink that answers S_OK consumes the message.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/system/messages.h"

struct IKeyboardHook : IDispatch {
    static constexpr IID kIid = MakeGuid("{FD9BEA49-5BC1-4BB2-97B1-8486AD0D059D}");

    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
};
inline constexpr const IID& IID_IKeyboardHook = IKeyboardHook::kIid;

inline constexpr CLSID CLSID_KeyboardHook = MakeGuid("{FD8910A2-138C-42D2-8681-81E4DB8A6439}");
