// Joining COM per thread, ProgIDs, and finding class objects: registered in the process,
// the platform's own, and in-process servers named in the registry.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "platform/com/class_creation.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/registry/component_categories.h"
#include "platform/registry/ole_reg.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"

namespace {

TEST(ComInitTest, JoinsArePerThreadAndCounted)
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    std::thread([&] {
        EXPECT_EQ(CO_E_NOTINITIALIZED, CoGetApartmentType(&type, &qualifier));
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
        EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        EXPECT_EQ(S_OK, CoGetApartmentType(&type, &qualifier));
        EXPECT_EQ(APTTYPE_STA, type);
        CoUninitialize();
        EXPECT_EQ(S_OK, CoGetApartmentType(&type, &qualifier));  // still joined once
        CoUninitialize();
        EXPECT_EQ(CO_E_NOTINITIALIZED, CoGetApartmentType(&type, &qualifier));
        EXPECT_EQ(E_NOTIMPL, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }).join();
}

class Widget : public ComObjectRoot, public IClassFactory {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Widget, IClassFactory>()};
        return map;
    }
    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override
    {
        *object = nullptr;
        return E_OUTOFMEMORY;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class ClassCreationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
    ScopedRegistryFile file_;
};

TEST_F(ClassCreationTest, ProgIdsVersionedAndVersionIndependent)
{
    const CLSID expected = MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}");
    RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.DtmThread.1\\CLSID", nullptr, u"{48853E41-25AE-4233-AA29-8B2AC198DEF9}");
    RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.DtmThread\\CurVer", nullptr, u"NORVEL_K7140.DtmThread.1");
    RegWriteText(HKEY_CLASSES_ROOT, u"Broken.Thing\\CLSID", nullptr, u"not a guid");
    struct Row {
        const char16_t* progId;
        HRESULT result;
    };
    const Row rows[] = {
        {u"NORVEL_K7140.DtmThread.1", S_OK},
        {u"norvel_k7140.dtmthread", S_OK},  // through CurVer
        {u"NORVEL_K7140.Nothing", CO_E_CLASSSTRING},
        {u"Broken.Thing", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
        {u"CLSID\\{48853E41-25AE-4233-AA29-8B2AC198DEF9}", CO_E_CLASSSTRING},
    };
    for (const Row& row : rows) {
        CLSID clsid = MakeGuid("{00000000-0000-0000-0000-000000000001}");
        EXPECT_EQ(row.result, CLSIDFromProgID(row.progId, &clsid));
        EXPECT_EQ(row.result == S_OK ? expected : GUID_NULL, clsid);
    }
    EXPECT_EQ(E_INVALIDARG, CLSIDFromProgID(nullptr, nullptr));
}

// A lookup looks at the registry file once, however many keys it reads, and reads the file
// whole again only once it changed: a class another process registers is found by the next
// lookup.
TEST_F(ClassCreationTest, ALookupChecksTheFileOnceAndSeesAnotherProcessesRegistration)
{
    const CLSID expected = MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}");
    const std::u16string classKey = u"CLSID\\" + GuidText(expected);
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"Lookup.Thing\\CurVer", nullptr, u"Lookup.Thing.1"));
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, classKey.c_str(), nullptr, u"Lookup Thing"));
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, (classKey + u"\\ProgID").c_str(), nullptr, u"Lookup.Thing.1"));
    struct Lookup {
        const char* what;
        std::function<HRESULT()> call;
    };
    CLSID clsid{};
    const Lookup lookups[] = {
        {"CLSIDFromProgID through CurVer to a ProgID not registered",
         [&] { return CLSIDFromProgID(u"Lookup.Thing", &clsid) == CO_E_CLASSSTRING ? S_OK : E_FAIL; }},
        {"ProgIDFromCLSID", [&] {
             LPOLESTR progId = nullptr;
             const HRESULT hr = ProgIDFromCLSID(expected, &progId);
             CoTaskMemFree(progId);
             return hr;
         }},
        {"OleRegGetUserType", [&] {
             LPOLESTR type = nullptr;
             const HRESULT hr = OleRegGetUserType(expected, USERCLASSTYPE_SHORT, &type);
             CoTaskMemFree(type);
             return hr;
         }},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.what);
        for (int call = 0; call < 2; ++call) {
            const std::uint64_t checks = registry_detail::FileCheckCount();
            const std::uint64_t reads = registry_detail::FileReadCount();
            EXPECT_EQ(S_OK, lookup.call());
            EXPECT_EQ(1u, registry_detail::FileCheckCount() - checks);
            EXPECT_EQ(0u, registry_detail::FileReadCount() - reads);
        }
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const LONG written = RegWriteText(HKEY_CLASSES_ROOT, u"Lookup.Thing.1\\CLSID", nullptr, GuidText(expected));
        ::_exit(written == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::uint64_t reads = registry_detail::FileReadCount();
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"Lookup.Thing", &clsid));
    EXPECT_EQ(expected, clsid);
    EXPECT_EQ(1u, registry_detail::FileReadCount() - reads);
}

TEST_F(ClassCreationTest, ClassObjectsRegisteredInTheProcessComeFirst)
{
    ComPtr<IClassFactory> own;
    ASSERT_EQ(S_OK, ComObject<Widget>::CreateInstance(IID_PPV_ARGS(own.GetAddressOf())));
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, own.Get(), CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie));
    ComPtr<ICatRegister> categories;
    EXPECT_EQ(E_OUTOFMEMORY, CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_PPV_ARGS(categories.GetAddressOf())));
    ASSERT_EQ(S_OK, CoRevokeClassObject(cookie));
    EXPECT_EQ(E_INVALIDARG, CoRevokeClassObject(cookie));
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(categories.GetAddressOf())));
}

TEST_F(ClassCreationTest, ServersThatCannotBeFoundOrLoaded)
{
    const CLSID clsid = MakeGuid("{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}");
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr,
                                                    IID_PPV_ARGS(factory.GetAddressOf())));
    struct Row {
        const char16_t* path;
        HRESULT result;
    };
    const Row rows[] = {
        {u"libnorvel_k7140.so", CO_E_DLLNOTFOUND},  // never searched for along the library path
        {u"/nonexistent/libnorvel_k7140.so", CO_E_DLLNOTFOUND},
        {u"", CO_E_DLLNOTFOUND},
    };
    for (const Row& row : rows) {
        RegWriteText(HKEY_CLASSES_ROOT, u"CLSID\\{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}\\InprocServer32", nullptr, row.path);
        EXPECT_EQ(row.result, CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(factory.GetAddressOf())));
    }
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_PPV_ARGS(factory.GetAddressOf())));

    std::thread([&] {
        void* object = nullptr;
        EXPECT_EQ(CO_E_NOTINITIALIZED, CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object));
    }).join();
}

}  // namespace
