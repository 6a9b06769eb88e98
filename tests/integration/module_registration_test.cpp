// The built module as a frame meets it: loaded with dlopen, registered into a fresh
// registry, the DTM created by ProgID through CoCreateInstance, released, unregistered.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmApplication.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IUserLevel.h"
#include "lib/channel_components.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/ole_reg.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"

namespace {

using DllFunction = HRESULT (*)();
using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

const CLSID kDtmClsid = MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}");

// Every key below HKEY_CLASSES_ROOT, as paths.
void CollectKeys(HKEY key, const std::u16string& path, std::set<std::u16string>& keys)
{
    for (DWORD index = 0;; ++index) {
        char16_t name[256];
        DWORD length = 256;
        if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
        const std::u16string child = path.empty() ? std::u16string(name) : path + u"\\" + name;
        keys.insert(child);
        HKEY opened = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &opened) == ERROR_SUCCESS) {
            CollectKeys(opened, child, keys);
            RegCloseKey(opened);
        }
    }
}

// Every key below HKEY_CLASSES_ROOT as the registry file holds it, read from the file itself.
std::set<std::u16string> KeysInFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    registry_detail::RegNode root;
    std::set<std::u16string> keys;
    EXPECT_TRUE(registry_detail::ParseTree(text, root));
    const registry_detail::RegNode* classes = registry_detail::FindPath(root, {u"HKEY_LOCAL_MACHINE", u"SOFTWARE", u"Classes"});
    if (classes == nullptr)
        return keys;
    std::vector<std::pair<const registry_detail::RegNode*, std::u16string>> pending{{classes, u""}};
    while (!pending.empty()) {
        const auto [node, prefix] = pending.back();
        pending.pop_back();
        for (const auto& key : node->Keys()) {
            const std::u16string child = prefix.empty() ? key->name : prefix + u"\\" + key->name;
            keys.insert(child);
            pending.emplace_back(key.get(), child);
        }
    }
    return keys;
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        module_ = ::dlopen(K7140_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module_) << ::dlerror();
        registerServer_ = reinterpret_cast<DllFunction>(::dlsym(module_, "DllRegisterServer"));
        unregisterServer_ = reinterpret_cast<DllFunction>(::dlsym(module_, "DllUnregisterServer"));
        canUnloadNow_ = reinterpret_cast<DllFunction>(::dlsym(module_, "DllCanUnloadNow"));
        getClassObject_ = reinterpret_cast<GetClassObjectFunction>(::dlsym(module_, "DllGetClassObject"));
        ASSERT_TRUE(registerServer_ && unregisterServer_ && canUnloadNow_ && getClassObject_);
    }
    void TearDown() override
    {
        if (module_ != nullptr)
            ::dlclose(module_);
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    ScopedRegistryFile file_;
    void* module_ = nullptr;
    DllFunction registerServer_ = nullptr;
    DllFunction unregisterServer_ = nullptr;
    DllFunction canUnloadNow_ = nullptr;
    GetClassObjectFunction getClassObject_ = nullptr;
};

TEST_F(ModuleTest, RegistersTheDtmAsItsScriptSays)
{
    ASSERT_EQ(S_OK, registerServer_());
    const std::u16string clsidKey = u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}";
    const std::u16string description = u"NORVEL_K7140_Revision_1 DTM";
    struct Row {
        std::u16string key;
        const char16_t* value;
        std::u16string expected;
    };
    const Row rows[] = {
        {u"NORVEL_K7140.NORVEL_K7140_Rev001.1", nullptr, description},
        {u"NORVEL_K7140.NORVEL_K7140_Rev001.1\\CLSID", nullptr, u"{9350914D-42F2-4F05-97F1-9BA86A57B4EE}"},
        {u"NORVEL_K7140.NORVEL_K7140_Rev001", nullptr, description},
        {u"NORVEL_K7140.NORVEL_K7140_Rev001\\CLSID", nullptr, u"{9350914D-42F2-4F05-97F1-9BA86A57B4EE}"},
        {u"NORVEL_K7140.NORVEL_K7140_Rev001\\CurVer", nullptr, u"NORVEL_K7140.NORVEL_K7140_Rev001.1"},
        {clsidKey, nullptr, description},
        {clsidKey + u"\\ProgID", nullptr, u"NORVEL_K7140.NORVEL_K7140_Rev001.1"},
        {clsidKey + u"\\VersionIndependentProgID", nullptr, u"NORVEL_K7140.NORVEL_K7140_Rev001"},
        {clsidKey + u"\\InprocServer32", nullptr, Utf8ToWide(K7140_MODULE_PATH)},
        {clsidKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
        {clsidKey + u"\\TypeLib", nullptr, u"{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"},
        {u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}\\1.0", nullptr, u"NORVEL_K7140 1.0 type library"},
        {u"Interface\\{2A790137-662F-4DA4-A38E-D267D61AD85B}", nullptr, u"IQuortex_6620_Revision_2"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, ClassesRootText(row.key, row.value)) << WideToUtf8(row.key);
    EXPECT_TRUE(ClassesRootKeyExists(clsidKey + u"\\Programmable"));
    for (const char16_t* category : {u"{036D1490-387B-11D4-86E1-00E0987270B9}", u"{036D1491-387B-11D4-86E1-00E0987270B9}",
                                     u"{036D1499-387B-11D4-86E1-00E0987270B9}"})
        EXPECT_TRUE(ClassesRootKeyExists(clsidKey + u"\\Implemented Categories\\" + category));

    LPOLESTR userType = nullptr;
    ASSERT_EQ(S_OK, OleRegGetUserType(kDtmClsid, USERCLASSTYPE_FULL, &userType));
    EXPECT_EQ(description, std::u16string(userType));
    CoTaskMemFree(userType);
}

TEST_F(ModuleTest, CreatesTheDtmByProgIdAndLetsTheModuleGo)
{
    ASSERT_EQ(S_OK, registerServer_());
    for (const char16_t* progId : {u"NORVEL_K7140.NORVEL_K7140_Rev001.1", u"NORVEL_K7140.NORVEL_K7140_Rev001"}) {
        CLSID clsid{};
        ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
        EXPECT_EQ(kDtmClsid, clsid);
    }
    {
        ComPtr<IUnknown> dtm;
        ASSERT_EQ(S_OK, CoCreateInstance(kDtmClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(dtm.GetAddressOf())));
        EXPECT_EQ(S_FALSE, canUnloadNow_());

        // One identity, the own dispatch interface; IDispatch is that same pointer.
        ComPtr<IQuortex_6620_Revision_2> own;
        ASSERT_EQ(S_OK, dtm.As(&own));
        EXPECT_EQ(static_cast<void*>(dtm.Get()), static_cast<void*>(own.Get()));
        void* dispatch = nullptr;
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_IDispatch, &dispatch));
        EXPECT_EQ(static_cast<void*>(own.Get()), dispatch);
        static_cast<IUnknown*>(dispatch)->Release();

        ComPtr<IDtm> fdt;
        ASSERT_EQ(S_OK, dtm.As(&fdt));
        ComPtr<IUnknown> back;
        ASSERT_EQ(S_OK, fdt.As(&back));
        EXPECT_EQ(dtm.Get(), back.Get());

        ComPtr<IDtmOnlineDiagnosis> diagnosis;
        EXPECT_EQ(E_NOINTERFACE, dtm.As(&diagnosis));
        ComPtr<IDtmApplication> application;
        EXPECT_EQ(E_NOINTERFACE, dtm.As(&application));

        ComPtr<ISupportErrorInfo> errorInfo;
        ASSERT_EQ(S_OK, dtm.As(&errorInfo));
        EXPECT_EQ(S_OK, errorInfo->InterfaceSupportsErrorInfo(IID_IQuortex_6620_Revision_2));
        EXPECT_EQ(S_FALSE, errorInfo->InterfaceSupportsErrorInfo(IID_IDtm));

        LONG locked = -5;
        EXPECT_EQ(S_OK, own->GetLockState(&locked));
        EXPECT_EQ(0, locked);
    }
    EXPECT_EQ(S_OK, canUnloadNow_());

    // Once the frame's own handle is gone, the COM runtime unloads the unused module.
    ::dlclose(module_);
    module_ = nullptr;
    CoFreeUnusedLibraries();
    EXPECT_EQ(nullptr, ::dlopen(K7140_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD));
}

TEST_F(ModuleTest, ClassObjectsOfTheMap)
{
    ComPtr<IClassFactory> first;
    ComPtr<IClassFactory> second;
    ASSERT_EQ(S_OK, getClassObject_(kDtmClsid, IID_IClassFactory, reinterpret_cast<void**>(first.GetAddressOf())));
    ASSERT_EQ(S_OK, getClassObject_(kDtmClsid, IID_IUnknown, reinterpret_cast<void**>(second.GetAddressOf())));
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), static_cast<IUnknown*>(second.Get()));
    // A cached class object does not hold the module; a lock through it does.
    EXPECT_EQ(S_OK, canUnloadNow_());
    EXPECT_EQ(S_OK, first->LockServer(TRUE));
    EXPECT_EQ(S_FALSE, canUnloadNow_());
    EXPECT_EQ(S_OK, first->LockServer(FALSE));
    EXPECT_EQ(S_OK, canUnloadNow_());

    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              getClassObject_(MakeGuid("{11111111-2222-3333-4444-555555555555}"), IID_IClassFactory, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(E_POINTER, getClassObject_(kDtmClsid, IID_IClassFactory, nullptr));

}

// An object that aggregates the DTM: it keeps the DTM's own IUnknown and lets the DTM
// answer every interface but IUnknown.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (inner == nullptr) {  // still being made: the DTM's own questions go unanswered
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return inner->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ULONG refs = 1;
    IUnknown* inner = nullptr;
};

TEST_F(ModuleTest, TheDtmCanBeAggregated)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, getClassObject_(kDtmClsid, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())));
    Outer outer;
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IDtm, &refused));
    EXPECT_EQ(nullptr, refused);

    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)));
    EXPECT_EQ(S_FALSE, canUnloadNow_());
    {
        ComPtr<IDtm> dtm;
        ASSERT_EQ(S_OK, outer.QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf())));
        EXPECT_EQ(2u, outer.refs);  // the DTM's interfaces count on the outer object
        ComPtr<IUnknown> identity;
        ASSERT_EQ(S_OK, dtm.As(&identity));
        EXPECT_EQ(static_cast<IUnknown*>(&outer), identity.Get());
        ComPtr<IQuortex_6620_Revision_2> own;
        ASSERT_EQ(S_OK, dtm.As(&own));
        LONG level = 0;
        ComPtr<IUserLevel> user;
        ASSERT_EQ(S_OK, own.As(&user));
        EXPECT_EQ(S_OK, user->GetUserLevel(&level));
        EXPECT_EQ(8, level);
    }
    EXPECT_EQ(1u, outer.refs);
    EXPECT_EQ(0u, outer.inner->Release());
    EXPECT_EQ(S_OK, canUnloadNow_());
}

TEST_F(ModuleTest, UnregistrationLeavesNoKeyOfTheModule)
{
    std::set<std::u16string> before;
    CollectKeys(HKEY_CLASSES_ROOT, u"", before);
    ASSERT_EQ(S_OK, registerServer_());
    ASSERT_EQ(S_OK, registerServer_());  // registering twice changes nothing
    ASSERT_EQ(S_OK, unregisterServer_());
    EXPECT_EQ(S_OK, unregisterServer_());
    std::set<std::u16string> after;
    CollectKeys(HKEY_CLASSES_ROOT, u"", after);
    // What stays are the shared parents the registration found or made: CLSID (never
    // removed), and the empty Interface and TypeLib keys; the file holds no more than that.
    const std::set<std::u16string> shared = {u"CLSID", u"Interface", u"TypeLib"};
    for (const std::u16string& key : after) {
        if (before.count(key) != 0)
            continue;
        EXPECT_TRUE(shared.count(key) != 0) << WideToUtf8(key);
    }
    for (const std::u16string& key : KeysInFile(file_.Path()))
        EXPECT_TRUE(before.count(key) != 0 || shared.count(key) != 0) << WideToUtf8(key);
}

TEST_F(ModuleTest, ACategoryManagerThatCannotBeCreatedFailsTheRegistration)
{
    // A stand-in manager whose objects cannot be made takes the manager's place.
    struct BrokenFactory final : IClassFactory {
        HRESULT QueryInterface(REFIID riid, void** object) override
        {
            if (riid == IID_IUnknown || riid == IID_IClassFactory) {
                *object = this;
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT CreateInstance(IUnknown*, REFIID, void** object) override
        {
            *object = nullptr;
            return E_OUTOFMEMORY;
        }
        HRESULT LockServer(BOOL) override { return S_OK; }
    } broken;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(MakeGuid("{0002E005-0000-0000-C000-000000000046}"), &broken,
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    EXPECT_EQ(E_OUTOFMEMORY, registerServer_());
    EXPECT_EQ(S_OK, CoRevokeClassObject(cookie));
    // The DTM's class comes first and failed with its categories: nothing of it is in the
    // file, neither its class id nor its ProgIDs, so it cannot be created half-registered.
    for (const std::u16string& key : KeysInFile(file_.Path())) {
        SCOPED_TRACE(WideToUtf8(key));
        EXPECT_EQ(key.find(u"9350914D-42F2-4F05-97F1-9BA86A57B4EE"), std::u16string::npos);
        EXPECT_EQ(key.find(u"NORVEL_K7140."), std::u16string::npos);
    }
    CLSID found{};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"NORVEL_K7140.NORVEL_K7140_Rev001.1", &found));
    EXPECT_EQ(S_OK, registerServer_());
    EXPECT_EQ(S_OK, unregisterServer_());
}

// The frame's channel module: its unregistration takes its classes out of the registry file.
TEST(ChannelModuleRegistration, UnregistrationLeavesNoKeyOfTheModuleInTheFile)
{
    const ScopedRegistryFile file;
    ASSERT_EQ(S_OK, frame::RegisterChannelComponents());
    EXPECT_GT(KeysInFile(file.Path()).size(), 1u);
    ASSERT_EQ(S_OK, frame::UnregisterChannelComponents());
    for (const std::u16string& key : KeysInFile(file.Path()))
        EXPECT_EQ(key, u"CLSID") << WideToUtf8(key);  // never removed
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One entry point of a module the frame installs.
HRESULT CallModuleEntry(const char* path, const char* entry)
{
    void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return CO_E_DLLNOTFOUND;
    const auto function = reinterpret_cast<DllFunction>(::dlsym(module, entry));
    const HRESULT hr = function != nullptr ? function() : CO_E_ERRORINDLL;
    ::dlclose(module);
    return hr;
}

// The DTM's module and the frame's channel and control modules: an unregistration whose
// removal the registry file does not take fails as their registration would, and every key
// stays; with nothing left to remove, unregistering succeeds whatever the file.
TEST_F(ModuleTest, AnUnregistrationTheFileDoesNotTakeFailsAndKeepsEveryKey)
{
    const char* const modules[] = {K7140_MODULE_PATH, K7140_CHANNELS_MODULE_PATH, K7140_CONTROLS_MODULE_PATH};
    for (const char* path : modules)
        ASSERT_EQ(S_OK, CallModuleEntry(path, "DllRegisterServer")) << path;
    const std::string registered = FileText(file_.Path());
    {
        const UnwritableRegistryFile unwritable(registered);
        for (const char* path : modules)
            EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANTWRITE), CallModuleEntry(path, "DllUnregisterServer")) << path;
        EXPECT_EQ(registered, FileText(unwritable.Path()));
        EXPECT_TRUE(ClassesRootKeyExists(u"NORVEL_K7140.NORVEL_K7140_Rev001.1"));
        EXPECT_TRUE(ClassesRootKeyExists(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"));
    }
    for (const char* path : modules)
        ASSERT_EQ(S_OK, CallModuleEntry(path, "DllUnregisterServer")) << path;
    const std::string unregistered = FileText(file_.Path());
    EXPECT_EQ(std::string::npos, unregistered.find("NORVEL_K7140"));
    {
        const UnwritableRegistryFile unwritable(unregistered);
        for (const char* path : modules)
            EXPECT_EQ(S_OK, CallModuleEntry(path, "DllUnregisterServer")) << path;
    }
    for (const char* path : modules)
        EXPECT_EQ(S_OK, CallModuleEntry(path, "DllUnregisterServer")) << path;
}

// A registry file whose lock cannot be taken (a folder holds the lock's name) takes no change
// either: unregistering the DTM's module and the frame's channel and control modules fails and
// every key stays; once nothing is left to remove, unregistering succeeds all the same.
TEST_F(ModuleTest, AnUnregistrationThatCannotLockTheFileFailsAndKeepsEveryKey)
{
    const char* const modules[] = {K7140_MODULE_PATH, K7140_CHANNELS_MODULE_PATH, K7140_CONTROLS_MODULE_PATH};
    for (const char* path : modules)
        ASSERT_EQ(S_OK, CallModuleEntry(path, "DllRegisterServer")) << path;
    const std::string registered = FileText(file_.Path());
    const std::string lock = file_.Path() + ".lock";
    const auto unregisterEach = [&](bool locked) {
        std::remove(lock.c_str());
        if (locked) {
            EXPECT_EQ(0, ::mkdir(lock.c_str(), 0700));
        }
        std::vector<HRESULT> results;
        for (const char* path : modules)
            results.push_back(CallModuleEntry(path, "DllUnregisterServer"));
        if (locked) {
            EXPECT_EQ(0, ::rmdir(lock.c_str()));
        }
        return results;
    };
    const HRESULT cannotWrite = HRESULT_FROM_WIN32(ERROR_CANTWRITE);
    EXPECT_EQ((std::vector<HRESULT>{cannotWrite, cannotWrite, cannotWrite}), unregisterEach(true));
    EXPECT_EQ(registered, FileText(file_.Path()));
    EXPECT_TRUE(ClassesRootKeyExists(u"NORVEL_K7140.NORVEL_K7140_Rev001.1"));
    EXPECT_TRUE(ClassesRootKeyExists(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"));
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK}), unregisterEach(false));
    EXPECT_FALSE(ClassesRootKeyExists(u"NORVEL_K7140.NORVEL_K7140_Rev001.1"));
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK}), unregisterEach(true));
}

TEST_F(ModuleTest, ARegistryFileThatCannotBeWrittenFailsTheRegistration)
{
    {
        const UnwritableRegistryFile unwritable;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANTWRITE), registerServer_());
        EXPECT_FALSE(ClassesRootKeyExists(u"NORVEL_K7140.NORVEL_K7140_Rev001.1"));
    }
    EXPECT_EQ(S_OK, registerServer_());
    EXPECT_EQ(S_OK, unregisterServer_());
}

}  // namespace
