// The registrar's scripts, component categories, type library records and the user type
// read back from a registration.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/class_creation.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/component_categories.h"
#include "platform/registry/ole_reg.h"
#include "platform/registry/registrar.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/type_library.h"
#include "support/registry_test_file.h"

namespace {

// A registrar script in the HKCR block form. s gives a string value and d a DWORD. val names a
// value instead of setting the key's default, and a quoted name with no '=' makes an empty key.
// NoRemove keeps CLSID when unregistering, while ForceRemove clears the class key before writing
// it. %MODULE% is filled from AddReplacement. In decimal, the DWORD 0x20191 is 2*65536 + 401 =
// 131473, so MiscStatus\1 and Count hold the same number in two forms.
constexpr char16_t kScript[] = uR"(
HKCR
{
    Sample.Thing.1 = s 'Sample Thing'
    {
        CLSID = s '{11111111-2222-3333-4444-555555555555}'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Sample Thing'
        {
            'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            MiscStatus = s '0'
            {
                '1' = s '131473'
            }
            val Count = d '0x20191'
        }
    }
}
)";

// Reads the whole file into a string through its stream buffer, so bytes are compared or parsed
// exactly as stored; a file that cannot be opened gives empty text.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// gtest builds a new fixture for each test, so every test gets its own file_ and reads that
// registry file through file_.Path().
class RegistrarTest : public ::testing::Test {
protected:
    ScopedRegistryFile file_;
};

// Registers kScript, checks each key and value it wrote, registers it again over a stale subkey,
// then unregisters it twice.
TEST_F(RegistrarTest, RegistersAndUnregistersAScript)
{
    // Something of another class under CLSID that unregistration must leave alone.
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"CLSID\\{OTHER}", nullptr, u"other"));

    CRegObject registrar;
    // The replacement holds an apostrophe and spaces; the stored path must match it exactly, so
    // substituted text is not parsed again as script quoting.
    ASSERT_EQ(S_OK, registrar.AddReplacement(u"MODULE", u"/opt/it's here/lib.so"));
    ASSERT_EQ(S_OK, registrar.StringRegister(kScript));
    EXPECT_EQ(u"Sample Thing", ClassesRootText(u"Sample.Thing.1"));
    EXPECT_EQ(u"{11111111-2222-3333-4444-555555555555}", ClassesRootText(u"Sample.Thing.1\\CLSID"));
    EXPECT_EQ(u"/opt/it's here/lib.so", ClassesRootText(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32"));
    EXPECT_EQ(u"Apartment", ClassesRootText(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", u"ThreadingModel"));
    EXPECT_EQ(u"131473", ClassesRootText(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\MiscStatus\\1"));
    EXPECT_TRUE(ClassesRootKeyExists(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Programmable"));
    // RRF_RT_REG_DWORD only accepts a DWORD value, so success also shows that d stored Count as
    // REG_DWORD and not as text.
    DWORD count = 0;
    DWORD size = sizeof(count);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValue(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}", u"Count",
                                         RRF_RT_REG_DWORD, nullptr, &count, &size));
    EXPECT_EQ(0x20191u, count);

    // ForceRemove clears what an earlier registration left inside the key.
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale",
                                          nullptr, u"x"));
    // The second registration runs on the same registrar, whose MODULE replacement is still set.
    ASSERT_EQ(S_OK, registrar.StringRegister(kScript));
    EXPECT_FALSE(ClassesRootKeyExists(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale"));

    // NoRemove keeps CLSID itself, so the unrelated {OTHER} key under it must survive while the
    // class key and the ProgID go.
    ASSERT_EQ(S_OK, registrar.StringUnregister(kScript));
    EXPECT_FALSE(ClassesRootKeyExists(u"Sample.Thing.1"));
    EXPECT_FALSE(ClassesRootKeyExists(u"CLSID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_TRUE(ClassesRootKeyExists(u"CLSID\\{OTHER}"));
    // Unregistering again finds nothing to remove and still succeeds.
    EXPECT_EQ(S_OK, registrar.StringUnregister(kScript));
}

// A script that fails partway leaves the registry file as it was: nothing of what it wrote
// before the failure, and nothing of what its ForceRemove took away.
TEST_F(RegistrarTest, AScriptThatFailsPartwayWritesNothing)
{
    // Earlier sits inside the class key that ForceRemove clears, so it shows whether that clearing
    // was undone.
    ASSERT_EQ(ERROR_SUCCESS,
              RegWriteText(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Earlier", nullptr, u"x"));
    // The last line names a key through %NAME%. It runs after the ProgID, the class key and its
    // ForceRemove, so the failure comes late in the script.
    constexpr char16_t kFailing[] = uR"(
HKCR
{
    Sample.Half.1 = s 'Half'
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Half'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
    '%NAME%'
}
)";
    CRegObject registrar;
    registrar.AddReplacement(u"MODULE", u"/m.so");
    // 256 characters is one more than a key name may hold, so creating this key fails after
    // everything before it has been written.
    registrar.AddReplacement(u"NAME", std::u16string(256, u'n').c_str());  // beyond a key name's 255
    // A script that parses but fails while writing returns the Win32 error wrapped as an HRESULT,
    // not the DISP_E_EXCEPTION of a parse error.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), registrar.StringRegister(kFailing));

    // Parsing the file directly checks what was stored, independent of the process's own view,
    // which is checked separately below.
    registry_detail::RegNode root;
    ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
    // HKCR keys live in the file under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, so lookups start
    // there.
    const registry_detail::KeyPath classes = {u"HKEY_LOCAL_MACHINE", u"SOFTWARE", u"Classes"};
    // Appends the given components to the Classes path and reports whether FindPath finds that
    // node.
    const auto inFile = [&](std::initializer_list<std::u16string> below) {
        registry_detail::KeyPath path = classes;
        path.insert(path.end(), below);
        return registry_detail::FindPath(root, path) != nullptr;
    };
    EXPECT_FALSE(inFile({u"Sample.Half.1"}));
    EXPECT_FALSE(inFile({u"CLSID", u"{11111111-2222-3333-4444-555555555555}", u"InprocServer32"}));
    // Earlier still exists, so the ForceRemove that deleted it was rolled back along with the rest
    // of the script.
    EXPECT_TRUE(inFile({u"CLSID", u"{11111111-2222-3333-4444-555555555555}", u"Earlier"}));
    // The process's own view is the file's.
    EXPECT_FALSE(ClassesRootKeyExists(u"Sample.Half.1"));
    EXPECT_TRUE(ClassesRootKeyExists(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Earlier"));
}

// Each script is wrong in a different way: an unterminated quote, an unknown root, an unknown type
// letter, unbalanced braces, an unknown replacement, a non-numeric DWORD, and a key name with a
// backslash.
TEST_F(RegistrarTest, RefusesScriptsThatDoNotParse)
{
    CRegObject registrar;
    registrar.AddReplacement(u"MODULE", u"/m.so");
    const char16_t* bad[] = {
        u"HKCR { Key = s 'unterminated }",
        u"HKXX { Key }",
        u"HKCR { Key = q 'x' }",
        u"HKCR { Key { }",
        u"HKCR { Key = s '%UNKNOWN%' }",
        u"HKCR { Key = d 'twelve' }",
        u"HKCR { 'a\\b' }",
    };
    for (const char16_t* script : bad) {
        // SCOPED_TRACE needs narrow text; each UTF-16 unit is cut to a char, which is enough to
        // tell these ASCII scripts apart in a failure.
        SCOPED_TRACE(std::string(script, script + std::char_traits<char16_t>::length(script)));
        // Every parse failure maps to DISP_E_EXCEPTION, however far the script got.
        EXPECT_EQ(DISP_E_EXCEPTION, registrar.StringRegister(script));
    }
    // Key appears in most of the bad scripts, so its absence shows that none of them wrote
    // anything before failing.
    EXPECT_FALSE(ClassesRootKeyExists(u"Key"));
}

TEST_F(RegistrarTest, CategoriesOfAClass)
{
    // COM must be initialised before CoCreateInstance. The inner block releases the ComPtr before
    // CoUninitialize runs.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        ComPtr<ICatRegister> categories;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(categories.GetAddressOf())));
        CLSID clsid = MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}");
        CATID implemented[] = {MakeGuid("{036D1490-387B-11D4-86E1-00E0987270B9}"),
                               MakeGuid("{036D1499-387B-11D4-86E1-00E0987270B9}")};
        ASSERT_EQ(S_OK, categories->RegisterClassImplCategories(clsid, 2, implemented));
        EXPECT_TRUE(ClassesRootKeyExists(u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}\\Implemented Categories\\"
                           u"{036D1499-387B-11D4-86E1-00E0987270B9}"));
        // Removing one of two categories leaves the Implemented Categories key, because one
        // category remains under it.
        ASSERT_EQ(S_OK, categories->UnRegisterClassImplCategories(clsid, 1, implemented));
        EXPECT_TRUE(ClassesRootKeyExists(u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}\\Implemented Categories"));
        // Removing the last category also removes the Implemented Categories key.
        ASSERT_EQ(S_OK, categories->UnRegisterClassImplCategories(clsid, 1, implemented + 1));
        EXPECT_FALSE(ClassesRootKeyExists(u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}\\Implemented Categories"));
        // A null category array is refused with E_POINTER rather than being read.
        EXPECT_EQ(E_POINTER, categories->RegisterClassImplCategories(clsid, 1, nullptr));

        CATEGORYINFO info{};
        info.catid = implemented[0];
        // The lcid 0x409 is stored as a value named "409", in hex without a prefix, as the read
        // below shows.
        info.lcid = 0x409;
        const std::u16string description = u"FDT DTM";
        // copy writes no terminator; info was zero-initialised with {}, so szDescription still
        // ends in a null.
        description.copy(info.szDescription, description.size());
        ASSERT_EQ(S_OK, categories->RegisterCategories(1, &info));
        EXPECT_EQ(u"FDT DTM", ClassesRootText(u"Component Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}", u"409"));
    }
    CoUninitialize();
}

// Writes a type library record with one interface, checks the TypeLib and Interface keys it makes,
// and removes them again.
TEST_F(RegistrarTest, TypeLibraryRecordComesAndGoes)
{
    const TypeLibInterface interfaces[] = {
        {MakeGuid("{2A790137-662F-4DA4-A38E-D267D61AD85B}"), u"IQuortex_6620_Revision_2"},
    };
    // Version 1.0 and lcid 1033 give the keys 1.0 and 409, since 1033 is 0x409. The help string
    // becomes the default value of 1.0.
    const TypeLibRecord library{MakeGuid("{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"), u"QX_6620Lib",
                                u"NORVEL_K7140 1.0 type library", 1, 0, 1033, interfaces};
    // The module path becomes the win32 key's value; the directory is the last argument.
    ASSERT_EQ(S_OK, RegisterTypeLibRecord(library, u"/opt/m.so", u"/opt"));
    EXPECT_EQ(u"NORVEL_K7140 1.0 type library", ClassesRootText(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}\\1.0"));
    EXPECT_EQ(u"/opt/m.so", ClassesRootText(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}\\1.0\\409\\win32"));
    EXPECT_EQ(u"{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}",
              ClassesRootText(u"Interface\\{2A790137-662F-4DA4-A38E-D267D61AD85B}\\TypeLib"));
    EXPECT_EQ(u"1.0", ClassesRootText(u"Interface\\{2A790137-662F-4DA4-A38E-D267D61AD85B}\\TypeLib", u"Version"));
    // Unregistering removes the whole TypeLib key and the interface's own key, not only the
    // entries it wrote under them.
    ASSERT_EQ(S_OK, UnRegisterTypeLibRecord(library));
    EXPECT_FALSE(ClassesRootKeyExists(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"));
    EXPECT_FALSE(ClassesRootKeyExists(u"Interface\\{2A790137-662F-4DA4-A38E-D267D61AD85B}"));
}

TEST_F(RegistrarTest, ARegistrationTheFileDoesNotTakeFails)
{
    // While unwritable lives, the registry file refuses writes, so each registration below must
    // fail.
    const UnwritableRegistryFile unwritable;
    CRegObject registrar;
    ASSERT_EQ(S_OK, registrar.AddReplacement(u"MODULE", u"/m.so"));
    // The registrar reports the file's refusal as ERROR_CANTWRITE wrapped as an HRESULT.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANTWRITE), registrar.StringRegister(kScript));
    // The failed write is not kept in the process's view either.
    EXPECT_FALSE(ClassesRootKeyExists(u"Sample.Thing.1"));

    const TypeLibRecord library{MakeGuid("{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"), u"QX_6620Lib", u"help", 1, 0,
                                1033, {}};
    // The type library functions report the same refusal as TYPE_E_REGISTRYACCESS instead.
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RegisterTypeLibRecord(library, u"/opt/m.so", u"/opt"));
}

// The removals of a type library record and of categories: one the registry file does not take
// fails and leaves the keys; with nothing left to remove they succeed, whatever the file.
TEST_F(RegistrarTest, ARemovalTheFileDoesNotTakeFails)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        const TypeLibInterface interfaces[] = {
            {MakeGuid("{2A790137-662F-4DA4-A38E-D267D61AD85B}"), u"IQuortex_6620_Revision_2"},
        };
        const TypeLibRecord library{MakeGuid("{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"), u"QX_6620Lib", u"help", 1, 0,
                                    1033, interfaces};
        ComPtr<ICatRegister> categories;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(categories.GetAddressOf())));
        const CLSID clsid = MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}");
        CATID implemented[] = {MakeGuid("{036D1490-387B-11D4-86E1-00E0987270B9}")};
        CATEGORYINFO info{};
        info.catid = implemented[0];
        info.lcid = 0x409;
        ASSERT_EQ(S_OK, RegisterTypeLibRecord(library, u"/opt/m.so", u"/opt"));
        ASSERT_EQ(S_OK, categories->RegisterClassImplCategories(clsid, 1, implemented));
        ASSERT_EQ(S_OK, categories->RegisterCategories(1, &info));
        // A braced list runs its calls left to right, so the three removals always happen in this
        // order, each after the one before.
        const auto removals = [&] {
            return std::vector<HRESULT>{UnRegisterTypeLibRecord(library),
                                        categories->UnRegisterClassImplCategories(clsid, 1, implemented),
                                        categories->UnRegisterCategories(1, implemented)};
        };
        const HRESULT cannotWrite = HRESULT_FROM_WIN32(ERROR_CANTWRITE);
        // A copy of the file with everything registered, so the unwritable file starts with the
        // same contents.
        const std::string registered = FileText(file_.Path());
        {
            const UnwritableRegistryFile unwritable(registered);
            // The type library removal fails with its own code, and both category removals fail
            // with ERROR_CANTWRITE as an HRESULT.
            EXPECT_EQ((std::vector<HRESULT>{TYPE_E_REGISTRYACCESS, cannotWrite, cannotWrite}), removals());
            // The failed removals leave the file byte for byte as it was.
            EXPECT_EQ(registered, FileText(unwritable.Path()));
        }
        // With a writable file the same removals succeed and take the keys away.
        EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK}), removals());
        {
            // The file is unwritable again, but nothing is left to remove, so the removals succeed
            // without writing.
            const UnwritableRegistryFile unwritable(FileText(file_.Path()));
            EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK}), removals());
        }
        EXPECT_FALSE(ClassesRootKeyExists(u"TypeLib\\{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}"));
        EXPECT_FALSE(ClassesRootKeyExists(u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}\\Implemented Categories"));
    }
    CoUninitialize();
}

// OleRegGetUserType fails for a class with no CLSID key. Once the key exists, it returns the key's
// default text for both forms.
TEST_F(RegistrarTest, UserTypeReadBack)
{
    const CLSID clsid = MakeGuid("{52ABDB81-E541-407F-B102-467BD6A7209D}");
    LPOLESTR name = nullptr;
    // With no CLSID key for the class the call fails with REGDB_E_CLASSNOTREG.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &name));
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"CLSID\\{52ABDB81-E541-407F-B102-467BD6A7209D}", nullptr,
                                          u"TableView Ctrl"));
    for (DWORD form : {USERCLASSTYPE_FULL, USERCLASSTYPE_SHORT}) {
        // Both the full and short forms read the same default value, since only that is
        // registered.
        ASSERT_EQ(S_OK, OleRegGetUserType(clsid, form, &name));
        EXPECT_EQ(u"TableView Ctrl", std::u16string(name));
        // The caller owns the returned string and frees it with CoTaskMemFree before the next call
        // overwrites name.
        CoTaskMemFree(name);
    }
    // A null out pointer is refused with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, OleRegGetUserType(clsid, USERCLASSTYPE_FULL, nullptr));
}

}  // namespace
