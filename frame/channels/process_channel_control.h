// The stand-in frame's channel components: the channel store and the process channel that a
// DTM creates by class id, and the frame's control of a process channel, through which a
// test or the demonstration makes a channel hold open connections, refuse to be released or
// to go online, or close its connections late or never, and reads what the DTM told it.
#pragma once

#include "interfaces/channel_classes.h"
#include "platform/automation/bstr.h"
#include "platform/com/unknown.h"

namespace frame {

// How a process channel ends the DTM's request to close its connections (9990).
enum class CloseBehaviour : LONG {
    AtOnce = 0,      // closes them and sets the event before Execute returns
    AfterDelay = 1,  // sets the event after the delay, from a thread of its own
    Never = 2,       // never sets the event and keeps its connections
};

struct IProcessChannelControl : IUnknown {
    static constexpr IID kIid = MakeGuid("{6E0C7A51-2D43-4B8E-9F1A-3C52B7D40E61}");

    // The open connections the channel reports, and the VARIANT type it answers them with
    // (VT_UI4 as the DTM expects; any other type for a channel that answers wrongly).
    virtual HRESULT SetActiveConnections(ULONG count, VARTYPE answeredAs) = 0;
    // A channel that refuses CanRelease answers FALSE; one that refuses CheckReady fails it.
    virtual HRESULT SetRefusals(BOOL refuseRelease, BOOL refuseReady) = 0;
    virtual HRESULT SetCloseBehaviour(CloseBehaviour behaviour, DWORD delayMs) = 0;
    // Every call the DTM made on the channel, one line each ("SetName ChannelId_M0_C0",
    // "Notify 9984", "Execute 9990" ...), joined by line feeds.
    virtual HRESULT GetCalls(BSTR* calls) = 0;
    // The owner the DTM gave (held without a reference) and the channel's name.
    virtual HRESULT GetOwner(IUnknown** owner) = 0;
    virtual HRESULT GetName(BSTR* name) = 0;
};
inline constexpr const IID& IID_IProcessChannelControl = IProcessChannelControl::kIid;

}  // namespace frame
