// The DTM's services to its user interfaces: function list entries, registration requests,
// broadcasts, opening and closing views, function switches and user messages.
#pragma once

#include "platform/automation/dispatch.h"

struct IUserInterfaceServices : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F6-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT GetFunctionEntries(BSTR* elements) = 0;
    virtual HRESULT RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface) = 0;
    virtual HRESULT SetDtmState(LONG state) = 0;
    virtual HRESULT BroadcastMessage(VARIANT code, BSTR text, VARIANT data) = 0;
    virtual HRESULT BroadcastNotification(VARIANT code, VARIANT data) = 0;
    virtual HRESULT CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed) = 0;
    virtual HRESULT OpenUserInterface(LONG functionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EnableFunction(LONG functionId, BOOL enable) = 0;
    virtual HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) = 0;
    // Not part of the COM interface: the unsigned forms and one translated text of a
    // function-table entry (key: the table's text; field: "Name", "Label", "Help" or "IconName").
    virtual HRESULT BroadcastMessageCode(ULONG code, BSTR text, VARIANT data) = 0;
    virtual HRESULT BroadcastNotificationCode(ULONG code, VARIANT data) = 0;
    virtual HRESULT ShowUserMessageStyle(BSTR text, BSTR title, ULONG style, LONG* button) = 0;
    virtual HRESULT GetFunctionText(LPCSTR key, LONG functionId, LPCSTR field, BSTR* text) = 0;
    // Not part of the COM interface: the views that keep a function switched off while they are
    // open. change is added to the function's count (1 as a view switches it off, -1 as one that
    // did detaches, 0 to ask); *views is the count after it.
    virtual HRESULT CountFunctionViews(LONG functionId, LONG change, ULONG* views) = 0;
};
inline constexpr const IID& IID_IUserInterfaceServices = IUserInterfaceServices::kIid;
