// Component categories: the categories a class implements or requires, kept under the
// class's key as the component-category manager keeps them.
#pragma once

#include "platform/com/unknown.h"

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

struct ICatRegister : IUnknown {
    static constexpr IID kIid = MakeGuid("{0002E012-0000-0000-C000-000000000046}");

    virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO categories[]) = 0;
    virtual HRESULT UnRegisterCategories(ULONG count, CATID categories[]) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) = 0;
};
inline constexpr const IID& IID_ICatRegister = ICatRegister::kIid;

// The platform's component-category manager, created through CoCreateInstance.
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = MakeGuid("{0002E005-0000-0000-C000-000000000046}");

// Creates the manager (the class object behind CLSID_StdComponentCategoriesMgr).
HRESULT CreateStdComponentCategoriesMgr(REFIID riid, void** object);
