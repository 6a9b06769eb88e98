// Registration of the DTM's open views and pages.
#pragma once

#include "platform/automation/dispatch.h"

struct IUserInterfaceRegistry : IDispatch {
    static constexpr IID kIid = MakeGuid("{0599B4C8-561B-4D6A-9F95-A4FD233E0254}");

    virtual HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) = 0;
    virtual HRESULT UnregisterUserInterface(BSTR invokeId) = 0;
    // Not part of the COM interface: the DTM's own use of the list of open user interfaces.
    // Closes every open function view through the frame (the release of the DTM).
    virtual HRESULT CloseAllUserInterfaces(VARIANT_BOOL* allClosed) = 0;
    // The index of the entry registered under invokeId (a null id matches only a null id), or -1.
    virtual LONG FindRegisteredUserInterface(BSTR invokeId) = 0;
    // A copy of one entry; E_FAIL for an index outside the list.
    virtual HRESULT GetRegisteredUserInterface(LONG index, BSTR* invokeId, BSTR* functionCall, LONG* functionId,
                                               IUnknown** userInterface, LONG* flags) = 0;
};
inline constexpr const IID& IID_IUserInterfaceRegistry = IUserInterfaceRegistry::kIid;
