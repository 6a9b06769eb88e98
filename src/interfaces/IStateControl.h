// The DTM's own control of its FDT state: the parts of the DTM, its worker and its progress
// reports read and change the state, the system tag and the language through it, and
// broadcast host notifications.
#pragma once

#include "platform/automation/dispatch.h"

struct IStateControl : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F0-E852-452E-B82D-2A98B6549F78}");
    // Stores the state and carries out what entering it entails.
    virtual HRESULT SetState(ULONG state) = 0;
    virtual HRESULT GetState(LONG* state) = 0;
    // The code converted to VT_UI4, then NotifyAll.
    virtual HRESULT NotifyAllVariant(VARIANT code, VARIANT data) = 0;
    virtual HRESULT GetLanguage(LONG* lcid) = 0;
    // A copy of the system tag (null before Environment).
    virtual HRESULT GetSystemTag(BSTR* tag) = 0;
    // A host notification to the channels and to every registered user interface.
    virtual HRESULT NotifyAll(ULONG code, VARIANT data) = 0;
    // A value above 0xFFFF is a narrow text; a smaller one names a string-table entry.
    virtual HRESULT LoadResourceText(LPCSTR textOrId, BSTR* text) = 0;
    // Passes the current state to every registered user interface.
    virtual HRESULT PublishState() = 0;
    virtual HRESULT InitializeChannels() = 0;
    virtual HRESULT ReleaseAllChannels() = 0;
    virtual HRESULT OnChannelsInitialized() = 0;
    virtual HRESULT OnChannelsReleased() = 0;
};
inline constexpr const IID& IID_IStateControl = IStateControl::kIid;
