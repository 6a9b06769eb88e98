// The frame's project topology: child nodes of a DTM and other DTMs by system tag.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtTopology : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D147A-387B-11D4-86E1-00E0987270B9}");

    // The DTMs the project holds below nodePath (system tag, then "/" and a channel name) as
    // <FDT><DtmChildList><DtmSystemTagList> with one element per child DTM.
    virtual HRESULT GetChildNodes(BSTR systemTag, BSTR nodePath, BSTR* nodes) = 0;
    virtual HRESULT GetParentNodes(BSTR systemTag, BSTR* nodes) = 0;
    virtual HRESULT GetDtmInfoList(BSTR* list) = 0;
    virtual HRESULT GetChannelNodes(BSTR systemTag, BSTR* nodes) = 0;
    virtual HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) = 0;
    virtual HRESULT CreateChild(BSTR systemTag, BSTR dtmInfo, BSTR* childTag) = 0;
    virtual HRESULT DeleteChild(BSTR systemTag, BSTR childTag, VARIANT_BOOL* result) = 0;
    // Gives back a DTM that GetDtmForSystemTag handed out; *released tells whether the frame took it.
    virtual HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) = 0;
};
inline constexpr const IID& IID_IFdtTopology = IFdtTopology::kIid;
