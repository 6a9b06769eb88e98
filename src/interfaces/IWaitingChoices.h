// What a page keeps of the user's choices that wait to be applied while a command of the user
// writes (OK, Apply, a view's store of its pages): told before the writes, a page shows refused
// afterwards a choice, waiting then or made meanwhile, that one of the writes made read-only.
// A view the frame lets go stores what its pages can.
#pragma once

#include "platform/com/unknown.h"

struct IWaitingChoices : IUnknown {
    static constexpr IID kIid = MakeGuid("{E2A7C9DA-1995-438A-ACA5-582D122E4EFE}");

    virtual HRESULT NoteWaitingChoices() = 0;
    // S_OK when a choice was shown refused, S_FALSE when none was.
    virtual HRESULT RefuseLockedChoices() = 0;
    // The page's Apply for a view that goes and cannot stay open to show the page: a row the
    // validator refuses keeps its mark, and every other modified row is stored. Answers as
    // Apply does; E_FAIL when a row was refused.
    virtual HRESULT StoreWhatCanBeStored() = 0;
    // S_OK when the user edited the page since NoteWaitingChoices and the edit is still to be
    // stored, S_FALSE when not: a page that failed in a view's store may hold such an edit.
    virtual HRESULT EditedSinceNoted() = 0;
};
inline constexpr const IID& IID_IWaitingChoices = IWaitingChoices::kIid;
