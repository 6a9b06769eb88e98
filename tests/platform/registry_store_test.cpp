// The registry functions over the registry file: values, case, rights, deletion and
// writers in several processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/scoped_hkey.h"
#include "support/registry_test_file.h"

namespace {

using Key = ScopedHkey;

// Writes text as REG_SZ with its terminator counted in bytes, so "ab" is stored as (2 + 1) * 2 = 6
// bytes. A null name sets the key's default value.
LONG SetText(HKEY key, const char16_t* name, const std::u16string& text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// Reads a REG_SZ value into a 256-unit buffer (512 bytes). A missing value, a failed read or
// another type gives empty text, so result is the only way to tell an empty string from an error.
std::u16string GetText(HKEY key, const char16_t* name, LONG* result = nullptr)
{
    // Zero-filled so text shorter than the buffer always ends in a null.
    char16_t buffer[256] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    const LONG r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (result != nullptr)
        *result = r;
    return r == ERROR_SUCCESS && type == REG_SZ ? std::u16string(buffer) : std::u16string();
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the key under HKEY_CURRENT_USER along with any missing parents, as the deep paths used
// later need, then closes it. No value is written, and only the create result is returned.
LONG SetTextAt(const char16_t* path)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

// Any failure to open for reading counts as missing, including access errors.
bool KeyExists(HKEY root, const char16_t* path)
{
    HKEY key = nullptr;
    const LONG r = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
    if (r == ERROR_SUCCESS)
        RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

class RegistryTest : public ::testing::Test {
protected:
    ScopedRegistryFile file_;
};

// Creates a key, writes text, default and DWORD values, then reads them through a second handle
// using other letter case. It also checks size queries and the file's contents.
TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Norvel\\K71.40 PA DTM\\Files", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, key.Receive(), &disposition));
    // The file starts empty for each test, so the key is new.
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    ASSERT_EQ(ERROR_SUCCESS, SetText(key.Get(), u"TranslationPath", u"C:\\Norvel\\°C µV\\"));
    ASSERT_EQ(ERROR_SUCCESS, SetText(key.Get(), nullptr, u"the default"));
    const DWORD number = 0x12345678;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key.Get(), u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));

    // Another handle, names in another case.
    Key again;
    // Key names match without regard to case, so this handle opens the key just created.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\norvel\\k71.40 pa dtm\\FILES", 0, KEY_READ, again.Receive()));
    // Value names also match without regard to case, and non-ASCII characters come back unchanged.
    EXPECT_EQ(u"C:\\Norvel\\°C µV\\", GetText(again.Get(), u"translationpath"));
    // The default value set with a null name is read back with an empty name.
    EXPECT_EQ(u"the default", GetText(again.Get(), u""));
    DWORD read = 0;
    DWORD size = sizeof(read);
    DWORD type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(again.Get(), u"COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(number, read);

    // The size alone, then a buffer that is too small.
    size = 0;
    // With no buffer, size receives the bytes needed: the 16-character path gives (16 + 1) * 2 =
    // 34.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(again.Get(), u"TranslationPath", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ((std::u16string(u"C:\\Norvel\\°C µV\\").size() + 1) * 2, size);
    BYTE small[4];
    DWORD smallSize = sizeof(small);
    // A 4-byte buffer is too small, so the call fails with ERROR_MORE_DATA and sets smallSize to
    // the full size, 34.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(again.Get(), u"TranslationPath", nullptr, nullptr, small, &smallSize));
    EXPECT_EQ(size, smallSize);
    LONG missing = 0;
    GetText(again.Get(), u"value0", &missing);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, missing);

    // What the file holds is what another process reads.
    std::ifstream in(file_.Path());
    std::stringstream text;
    text << in.rdbuf();
    registry_detail::RegNode root;
    ASSERT_TRUE(registry_detail::ParseTree(text.str(), root));
    // FindPath matches names without regard to case, as the test at the end of this file shows, so
    // the path's case need not match the stored one.
    registry_detail::RegNode* files =
        registry_detail::FindPath(root, {u"HKEY_LOCAL_MACHINE", u"Software", u"Norvel", u"K71.40 PA DTM", u"Files"});
    ASSERT_NE(nullptr, files);
    // The three values are TranslationPath, the default, and Count.
    EXPECT_EQ(3u, files->values.size());
}

// A key made under HKCR appears under HKLM\SOFTWARE\Classes and not under the user's Classes key.
TEST_F(RegistryTest, ClassesRootIsTheMachinesClassesKey)
{
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, u"NORVEL_K7140.DtmThread.1", 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, key.Receive(), nullptr));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\NORVEL_K7140.DtmThread.1"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Classes\\NORVEL_K7140.DtmThread.1"));
}

TEST_F(RegistryTest, AccessRightsOfTheHandleAreEnforced)
{
    {
        Key make;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                make.Receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, SetText(make.Get(), u"a", u"1"));
    }
    // One handle's access mask and which of the five operations it must allow.
    struct Row {
        REGSAM access;
        bool canQuery, canSet, canCreate, canDeleteTree, canEnumerate;
    };
    // KEY_WRITE may set and create but not read or enumerate. KEY_SET_VALUE may only set. Only
    // KEY_ALL_ACCESS may delete a tree.
    const Row rows[] = {
        {KEY_READ, true, false, false, false, true},
        {KEY_WRITE, false, true, true, false, false},
        {KEY_SET_VALUE, false, true, false, false, false},
        {KEY_ALL_ACCESS, true, true, true, true, true},
    };
    for (const Row& row : rows) {
        // Puts the access mask in any failure message from this row.
        SCOPED_TRACE(row.access);
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, row.access, key.Receive()));
        LONG query = 0;
        GetText(key.Get(), u"a", &query);
        EXPECT_EQ(row.canQuery ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, query);
        EXPECT_EQ(row.canSet ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, SetText(key.Get(), u"a", u"1"));
        // The child made under the KEY_WRITE row stays, because that row may not delete it, until
        // the KEY_ALL_ACCESS row deletes it.
        Key child;
        EXPECT_EQ(row.canCreate ? ERROR_SUCCESS : ERROR_ACCESS_DENIED,
                  RegCreateKeyEx(key.Get(), u"child", 0, nullptr, 0, KEY_READ, nullptr, child.Receive(), nullptr));
        char16_t name[64];
        DWORD length = 64;
        // Whether a subkey exists at index 0 depends on the earlier rows, so only access denial is
        // checked, not success.
        const LONG enumerated = RegEnumKeyEx(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(row.canEnumerate, enumerated != ERROR_ACCESS_DENIED);
        EXPECT_EQ(row.canDeleteTree ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, RegDeleteTree(key.Get(), u"child"));
    }
}

// Covers RegDeleteKey and RegDeleteTree on full, empty and missing keys, a handle whose key is
// gone, and invalid handles.
TEST_F(RegistryTest, DeletingKeysAndTrees)
{
    Key top;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, top.Receive(), nullptr));
    // A key with subkeys is not deleted by RegDeleteKey.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_CLASSES_ROOT, u"CLSID\\{X}"));
    // A missing key gives ERROR_FILE_NOT_FOUND, unlike the refusal for a key that has subkeys.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(HKEY_CLASSES_ROOT, u"CLSID\\{Y}"));
    // RegDeleteTree takes subkeys too, and matches the path without regard to case.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, u"clsid\\{x}"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{X}"));
    // Only the named key goes; its parent CLSID stays.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    // The handle to a key that is gone says so.
    EXPECT_EQ(ERROR_KEY_DELETED, SetText(top.Get(), u"ThreadingModel", u"Apartment"));
    // Once {X} is gone CLSID has no subkeys, so RegDeleteKey can remove it.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_LOCAL_MACHINE, u"SOFTWARE"));

    // A made-up value that was never returned as a handle; both writing and closing reject it.
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x1234));
    EXPECT_EQ(ERROR_INVALID_HANDLE, SetText(bogus, u"a", u"1"));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(bogus));
    HKEY once = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &once));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(once));
    // A handle can be closed once; closing it again is an invalid-handle error.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(once));
}

// Four forked processes each create 20 distinct keys in the shared file at the same time. All 80
// must be there at the end, so no writer lost another's keys.
TEST_F(RegistryTest, WritersInSeveralProcessesKeepEachOthersKeys)
{
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 20;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        // Each child inherits the fixture's file path and writes to the same registry file as the
        // parent and the other children.
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int failures = 0;
            for (int k = 0; k < kKeysEach; ++k) {
                // Names like Software\Writers\w2k7 are unique per writer and key.
                std::string name = "Software\\Writers\\w" + std::to_string(w) + "k" + std::to_string(k);
                std::u16string wide(name.begin(), name.end());
                HKEY key = nullptr;
                if (RegCreateKeyEx(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
                    ERROR_SUCCESS)
                    ++failures;
                else
                    RegCloseKey(key);
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Waiting on each child by its pid ensures all of them have finished writing before the
        // count is taken.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Key writers;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Writers", 0, KEY_READ, writers.Receive()));
    DWORD count = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(writers.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr));
    // 4 * 20 = 80 subkeys are expected.
    EXPECT_EQ(static_cast<DWORD>(kWriters * kKeysEach), count);
}

// A nested transaction that commits writes nothing to the file. Only the outermost Commit writes
// the file.
TEST_F(RegistryTest, ATransactionReachesTheFileOnceAtItsEnd)
{
    // The file's contents before the transactions begin, to check it stays unchanged until the
    // outermost commits.
    const std::string before = FileText(file_.Path());
    {
        RegistryTransaction transaction;
        {
            RegistryTransaction nested;
            Key key;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, u"Batch\\One", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                    key.Receive(), nullptr));
            ASSERT_EQ(ERROR_SUCCESS, SetText(key.Get(), u"v", u"1"));
            EXPECT_EQ(ERROR_SUCCESS, nested.Commit());
        }
        // Its own changes are visible inside it, but the file has not changed yet.
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Batch\\One"));
        EXPECT_EQ(before, FileText(file_.Path()));
        EXPECT_EQ(ERROR_SUCCESS, transaction.Commit());
    }
    registry_detail::RegNode root;
    ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
    EXPECT_NE(nullptr,
              registry_detail::FindPath(root, {u"HKEY_LOCAL_MACHINE", u"SOFTWARE", u"Classes", u"Batch", u"One"}));
}

// A transaction that ends without Commit takes its changes back, whether it is nested or
// the outermost; a committed nested one goes with the transaction around it.
TEST_F(RegistryTest, OnlyCommittedTransactionsChangeTheRegistry)
{
    // Before exists at the start of every case; the nested transaction deletes it, so its return
    // shows the deletion was rolled back.
    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Before"));
    struct Case {
        const char* what;
        bool commitOuter;
        bool commitNested;
        bool outerKeyStays;
        bool nestedKeyStays;
    };
    const Case cases[] = {
        {"nothing committed", false, false, false, false},
        {"only the nested one committed", false, true, false, false},
        {"only the outer one committed", true, false, true, false},
        {"both committed", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            RegistryTransaction transaction;
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Outer"));
            {
                RegistryTransaction nested;
                ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Nested"));
                ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Before"));
                if (c.commitNested) {
                    EXPECT_EQ(ERROR_SUCCESS, nested.Commit());
                }
            }
            // As soon as an uncommitted nested transaction ends its changes are gone, even though
            // the outer one is still open.
            EXPECT_EQ(c.commitNested, KeyExists(HKEY_CURRENT_USER, u"Software\\Nested"));
            if (c.commitOuter) {
                EXPECT_EQ(ERROR_SUCCESS, transaction.Commit());
            }
        }
        // What the file holds, and what the next reader sees.
        registry_detail::RegNode root;
        ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
        const auto inFile = [&](const char16_t* name) {
            return registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", u"Software", name}) != nullptr;
        };
        EXPECT_EQ(c.outerKeyStays, inFile(u"Outer"));
        EXPECT_EQ(c.nestedKeyStays, inFile(u"Nested"));
        // Before comes back unless the nested deletion was kept, which needs both transactions to
        // commit.
        EXPECT_EQ(!c.nestedKeyStays, inFile(u"Before"));
        EXPECT_EQ(c.outerKeyStays, KeyExists(HKEY_CURRENT_USER, u"Software\\Outer"));
        EXPECT_EQ(c.nestedKeyStays, KeyExists(HKEY_CURRENT_USER, u"Software\\Nested"));
        EXPECT_EQ(!c.nestedKeyStays, KeyExists(HKEY_CURRENT_USER, u"Software\\Before"));
        // Resets the keys for the next case; these calls run outside any transaction, so they go
        // straight to the file.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Outer");
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Nested");
        ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Before"));
    }
}

// Nested transactions that began with no change between them share what they give back: each
// that ends without Commit gives back the registry as it began, whatever the others inside or
// around it did.
TEST_F(RegistryTest, EachNestedTransactionGivesBackTheRegistryAsItBegan)
{
    // For example, "the middle one and the later one" drops A with the innermost, keeps B and C
    // with the middle, and the outermost keeps what the middle committed.
    struct Case {
        const char* what;
        bool commitInnermost;  // the transaction holding A, inside the middle one
        bool commitLater;      // the transaction holding C, begun after the innermost ended
        bool commitMiddle;     // the one around both, which itself sets B between them
        bool a, b, c;          // which keys stay once the outermost commits
    };
    const Case cases[] = {
        {"none committed", false, false, false, false, false, false},
        {"the innermost only", true, false, false, false, false, false},
        {"the middle one only", false, false, true, false, true, false},
        {"the middle one and the later one", false, true, true, false, true, true},
        {"all", true, true, true, true, true, true},
    };
    // The outermost always commits, so the a, b and c columns depend only on the three inner
    // transactions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            RegistryTransaction outermost;
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Outer"));
            {
                RegistryTransaction middle;
                {
                    // The innermost and the middle transaction start from the same registry, so
                    // dropping one must not roll back changes made in the other.
                    RegistryTransaction innermost;  // begun with no change since the middle one began
                    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\A"));
                    if (c.commitInnermost) {
                        EXPECT_EQ(ERROR_SUCCESS, innermost.Commit());
                    }
                }
                // A dropped innermost takes A back at once; a committed one keeps it for the
                // middle one to decide.
                EXPECT_EQ(c.commitInnermost, KeyExists(HKEY_CURRENT_USER, u"Software\\A"));
                ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\B"));
                {
                    RegistryTransaction later;
                    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\C"));
                    if (c.commitLater) {
                        EXPECT_EQ(ERROR_SUCCESS, later.Commit());
                    }
                }
                // B belongs to the middle transaction, so the later one ending without Commit must
                // not take it back.
                EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\B"));
                EXPECT_EQ(c.commitLater, KeyExists(HKEY_CURRENT_USER, u"Software\\C"));
                if (c.commitMiddle) {
                    EXPECT_EQ(ERROR_SUCCESS, middle.Commit());
                }
            }
            EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Outer"));
            EXPECT_EQ(ERROR_SUCCESS, outermost.Commit());
        }
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Outer"));
        // A committed innermost still loses A if the middle one is dropped, as in the "the
        // innermost only" row.
        EXPECT_EQ(c.a, KeyExists(HKEY_CURRENT_USER, u"Software\\A"));
        EXPECT_EQ(c.b, KeyExists(HKEY_CURRENT_USER, u"Software\\B"));
        EXPECT_EQ(c.c, KeyExists(HKEY_CURRENT_USER, u"Software\\C"));
        for (const char16_t* key : {u"Software\\Outer", u"Software\\A", u"Software\\B", u"Software\\C"})
            RegDeleteTree(HKEY_CURRENT_USER, key);
    }
}

// A registration done again writes what the registry holds already: transactions that change
// nothing, then one that changes something and ends without Commit. It gives back only its
// own change, not one committed by a transaction between them.
TEST_F(RegistryTest, ANestedTransactionGivesBackOnlyItsOwnChanges)
{
    // Held exists before the transactions begin. Each transaction below first writes Held again,
    // so its first write changes nothing.
    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Held"));
    {
        RegistryTransaction outermost;
        // One of these no-change transactions commits and one is dropped; neither may affect later
        // transactions.
        for (const bool commit : {true, false}) {
            RegistryTransaction unchanged;
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Held"));  // the same again: no change
            if (commit) {
                EXPECT_EQ(ERROR_SUCCESS, unchanged.Commit());
            }
        }
        {
            RegistryTransaction committed;
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Committed"));
            EXPECT_EQ(ERROR_SUCCESS, committed.Commit());
        }
        // Each dropped transaction first writes a key that already exists, then creates Dropped.
        // The first time, the key is Held. The second time it is Committed, which an earlier
        // nested transaction committed. Rolling back must remove only Dropped.
        for (const char16_t* first : {u"Software\\Held", u"Software\\Committed"}) {
            RegistryTransaction dropped;
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(first));  // no change
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Dropped"));
        }
        EXPECT_EQ(ERROR_SUCCESS, outermost.Commit());
    }
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Held"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Committed"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Dropped"));
}

// The keys under a path in their order, each with the values of the names given, opened one
// by one through their names, so that a key the lookup index lost shows as missing.
std::string Dump(const std::u16string& path, std::initializer_list<const char16_t*> valueNames)
{
    std::string text;
    Key key;
    // Opening by name is what reveals a key that enumeration lists but lookup cannot find.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return "(missing " + std::string(path.begin(), path.end()) + ")";
    for (const char16_t* name : valueNames) {
        LONG found = ERROR_SUCCESS;
        const std::u16string value = GetText(key.Get(), name, &found);
        // Only values that exist are listed, so a missing value and an empty one give different
        // text.
        if (found == ERROR_SUCCESS)
            text += std::string(name, name + std::char_traits<char16_t>::length(name)) + "=" +
                    std::string(value.begin(), value.end()) + ";";
    }
    // Indexes from 0 until the enumeration fails, so the text follows the order RegEnumKeyEx
    // returns.
    for (DWORD i = 0;; ++i) {
        char16_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyEx(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::u16string sub = path + u"\\" + name;
        // Recurses through the full path, so each subkey is opened by name and its own subkeys
        // listed the same way.
        text += "[" + std::string(name, name + length) + ":" + Dump(sub, valueNames) + "]";
    }
    return text;
}

// A nested transaction that ends without Commit gives back the registry exactly as it began:
// the keys in their order and found by name, the values with their data, whatever it deleted,
// changed and made again, also under a transaction of its own that committed.
TEST_F(RegistryTest, ANestedTransactionGivesBackKeysInTheirOrderAndValues)
{
    const std::u16string undo = u"Software\\Undo";
    const auto at = [&](const std::u16string& sub) { return undo + u"\\" + sub; };
    {
        Key root;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, undo.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                root.Receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, SetText(root.Get(), u"a", u"1"));
        ASSERT_EQ(ERROR_SUCCESS, SetText(root.Get(), u"b", u"2"));
        // Twelve subkeys, Ka to Kl, each with v set to its own name and a Deeper child.
        for (int i = 0; i < 12; ++i) {  // more than a key finds by walking its subkeys
            const std::u16string name = u"K" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            Key sub;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(root.Get(), name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                    sub.Receive(), nullptr));
            ASSERT_EQ(ERROR_SUCCESS, SetText(sub.Get(), u"v", name));
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(at(name + u"\\Deeper").c_str()));
        }
    }
    // Also lists outer and new, which only the transactions below write, so their appearance or
    // loss shows in the text.
    const auto dump = [&] { return Dump(undo, {u"a", u"b", u"v", u"outer", u"new"}); };
    std::string before;
    {
        RegistryTransaction outermost;
        Key root;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, undo.c_str(), 0, KEY_ALL_ACCESS, root.Receive()));
        // outer is written inside the outermost before the nested one begins, so it is part of
        // before and must survive the rollback.
        ASSERT_EQ(ERROR_SUCCESS, SetText(root.Get(), u"outer", u"x"));
        before = dump();
        {
            RegistryTransaction nested;
            // Deeper is deleted first, because RegDeleteKey refuses a key that still has subkeys.
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, at(u"Kc\\Deeper").c_str()));
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, at(u"Kc").c_str()));
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CURRENT_USER, at(u"Kf").c_str()));
            {
                // The inner transaction commits into nested, so its changes to Kb are rolled back
                // when nested ends without Commit.
                RegistryTransaction inner;
                Key b;
                ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, at(u"Kb").c_str(), 0, KEY_ALL_ACCESS, b.Receive()));
                ASSERT_EQ(ERROR_SUCCESS, SetText(b.Get(), u"v", u"changed"));
                ASSERT_EQ(ERROR_SUCCESS, SetText(b.Get(), u"new", u"added"));
                EXPECT_EQ(ERROR_SUCCESS, inner.Commit());
            }
            {
                Key d;
                ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, at(u"Kd").c_str(), 0, KEY_ALL_ACCESS, d.Receive()));
                ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(d.Get(), u"v"));
            }
            // Creates Kz along with the New and Deep keys below it, none of which existed before.
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(at(u"Kz\\New\\Deep").c_str()));
            // The key's own subkeys and values all go, and one comes again by an old name.
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteTree(root.Get(), nullptr));
            // Ka is created again under its old name, with no v value and no Deeper child.
            ASSERT_EQ(ERROR_SUCCESS, SetTextAt(at(u"Ka").c_str()));
            ASSERT_EQ(ERROR_SUCCESS, SetText(root.Get(), u"b", u"other"));
            EXPECT_NE(before, dump());
        }
        // Ending nested without Commit restores everything: Kc, Kf, Kb's values, Kd's v, and the
        // order of keys and values, and Kz is gone.
        EXPECT_EQ(before, dump());
        EXPECT_EQ(ERROR_SUCCESS, outermost.Commit());
    }
    // After the outermost commits, before is what the process reads from the file.
    EXPECT_EQ(before, dump());  // as the file holds it
    // Kc came back with its value and its Deeper child.
    EXPECT_NE(std::string::npos, before.find("[Kc:v=Kc;[Deeper:]]"));
}

// The keys of a file's tree under a path, as Dump shows those of the registry.
std::string DumpFile(const registry_detail::RegNode& node, std::initializer_list<const char16_t*> valueNames)
{
    std::string text;
    for (const char16_t* name : valueNames) {
        for (const registry_detail::RegValue& value : node.values) {
            // SameName matches without regard to case, so a listed name finds the value whatever
            // case it was stored in.
            if (!registry_detail::SameName(value.name, name))
                continue;
            // Each two bytes of data become one UTF-16 unit. For example, "v1" stored in 6 bytes
            // gives three units: v, 1 and the terminator.
            std::u16string data(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / 2);
            // Cuts at the first null, so the stored terminator is dropped and the text matches
            // what GetText returns.
            data.resize(std::char_traits<char16_t>::length(data.c_str()));
            text += std::string(name, name + std::char_traits<char16_t>::length(name)) + "=" +
                    std::string(data.begin(), data.end()) + ";";
        }
    }
    // Uses the node's stored key order, which must match the order RegEnumKeyEx gives for the two
    // texts to be equal.
    for (const auto& key : node.Keys())
        text += "[" + std::string(key->name.begin(), key->name.end()) + ":" + DumpFile(*key, valueNames) + "]";
    return text;
}

// Random changes in transactions nested up to four deep, each committed or not: whenever one
// ends without Commit the registry is as it began (keys in their order, found by name, with
// their values), and what the outermost commits is what the file holds. Keys are made, deleted
// and made again among a dozen names (past the count a key finds by walking), trees cleared
// through a handle and deleted by name, values set again and again, and handles opened inside
// a transaction written through after it gave their keys back (ERROR_KEY_DELETED).
TEST_F(RegistryTest, NestedTransactionsGiveBackWhateverTheyChanged)
{
    const std::u16string base = u"Software\\W";
    const auto dump = [&] { return Dump(base, {u"", u"x", u"y"}); };
    const char16_t* const valueNames[] = {u"", u"x", u"y"};
    std::vector<std::uint32_t> seeds;
    // K7140_WALK_SEED runs just the seed it names, in decimal. Otherwise seeds 1 to 16 run, so
    // each failure can be replayed alone.
    if (const char* one = std::getenv("K7140_WALK_SEED"); one != nullptr && *one != '\0') {
        seeds.push_back(static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10)));
    } else {
        for (std::uint32_t seed = 1; seed <= 16; ++seed)
            seeds.push_back(seed);
    }
    for (const std::uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (K7140_WALK_SEED=" + std::to_string(seed) + " replays it alone)");
        RegDeleteTree(HKEY_CURRENT_USER, base.c_str());  // each seed begins with an empty key
        ASSERT_EQ(ERROR_SUCCESS, SetTextAt(base.c_str()));
        // Each seed gives a different starting state; all arithmetic wraps at 32 bits, so a seed
        // always produces the same steps.
        std::uint32_t state = seed * 2654435761u;
        // One step of a linear congruential generator, then (state >> 8) % below, giving 0 to
        // below - 1. next(1) is always 0.
        const auto next = [&](std::uint32_t below) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % below;
        };
        const auto randomPath = [&](std::uint32_t levels) {
            // The top key is one of twelve letters, a to l. next(levels) then picks 0 to levels -
            // 1 further levels, each a, b or c. randomPath(1) therefore always names a top key.
            std::u16string path = base + u"\\" + std::u16string(1, static_cast<char16_t>(u'a' + next(12)));
            for (std::uint32_t depth = next(levels), i = 0; i < depth; ++i)
                path += u"\\" + std::u16string(1, static_cast<char16_t>(u'a' + next(3)));
            return path;
        };
        std::vector<std::unique_ptr<RegistryTransaction>> open;  // outermost first
        std::vector<std::string> began;                          // the registry as each began
        std::vector<std::unique_ptr<Key>> handles;  // a key is not moved
        // The registry as the outermost transaction began, which is what a dropped outermost must
        // give back.
        const std::string atStart = dump();
        open.push_back(std::make_unique<RegistryTransaction>());
        began.push_back(atStart);
        for (int step = 0; step < 250; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // what picks the action. 0 begins a transaction, 1 ends one, and 2 to 4 create a key.
            // 5 deletes a key and 6 to 7 delete a tree. 8 clears through a handle, 9 to 12 set a
            // value, 13 to 14 delete a value, and 15 closes a handle.
            const std::uint32_t what = next(16);
            // At most five transactions are open, the outermost plus four nested. A 0 when five
            // are open falls through to creating a key.
            if (what == 0 && open.size() < 5) {
                open.push_back(std::make_unique<RegistryTransaction>());
                began.push_back(dump());
            } else if (what == 1 && open.size() > 1) {
                const bool commit = next(2) == 0;
                if (commit) {
                    EXPECT_EQ(ERROR_SUCCESS, open.back()->Commit());
                }
                // A nested Commit leaves the view unchanged, so the view just before popping is
                // expected. A drop must bring back the snapshot taken when it began.
                const std::string expected = commit ? dump() : began.back();
                open.pop_back();
                began.pop_back();
                ASSERT_EQ(expected, dump());
            } else if (what < 5) {
                auto key = std::make_unique<Key>();
                ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, randomPath(3).c_str(), 0, nullptr, 0,
                                                        KEY_ALL_ACCESS, nullptr, key->Receive(), nullptr));
                // At most six handles are kept; any other key's handle closes when key goes out of
                // scope.
                if (handles.size() < 6)
                    handles.push_back(std::move(key));
            } else if (what == 5) {
                const LONG result = RegDeleteKey(HKEY_CURRENT_USER, randomPath(3).c_str());
                // ERROR_ACCESS_DENIED comes when the key still has subkeys.
                EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_ACCESS_DENIED)
                    << result;
            } else if (what < 8) {
                // A key of the dozen, more often than one below them: their count goes past
                // eight and back.
                const LONG result = RegDeleteTree(HKEY_CURRENT_USER, randomPath(what == 6 ? 1 : 3).c_str());
                EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) << result;
            } else if (what == 8 && !handles.empty()) {
                const LONG result = RegDeleteTree(handles[next(static_cast<std::uint32_t>(handles.size()))]->Get(), nullptr);
                // ERROR_KEY_DELETED comes from a handle whose key was deleted or given back by a
                // dropped transaction.
                EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_KEY_DELETED) << result;
            } else if (what < 13 && !handles.empty()) {
                const std::u16string text = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + next(4)));
                const LONG result =
                    SetText(handles[next(static_cast<std::uint32_t>(handles.size()))]->Get(), valueNames[next(3)], text);
                EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_KEY_DELETED) << result;
            } else if (what < 15 && !handles.empty()) {
                const LONG result =
                    RegDeleteValue(handles[next(static_cast<std::uint32_t>(handles.size()))]->Get(), valueNames[next(3)]);
                EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_KEY_DELETED)
                    << result;
            } else if (!handles.empty()) {
                // Closes a handle. When the handle list is empty, an action needing a handle does
                // nothing.
                handles.erase(handles.begin() + next(static_cast<std::uint32_t>(handles.size())));
            }
        }
        // Ends each nested transaction still open without Commit, checking each against the
        // registry as it began.
        while (open.size() > 1) {
            const std::string expected = began.back();
            open.pop_back();
            began.pop_back();
            ASSERT_EQ(expected, dump());
        }
        const bool commit = next(2) == 0;
        // The view before the outermost ends, which a Commit must keep.
        const std::string committed = dump();
        if (commit) {
            EXPECT_EQ(ERROR_SUCCESS, open.back()->Commit());
        }
        open.clear();
        ASSERT_EQ(commit ? committed : atStart, dump());
        registry_detail::RegNode root;
        ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
        const registry_detail::RegNode* inFile = registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", u"Software", u"W"});
        ASSERT_NE(nullptr, inFile);
        // What the process sees under W must equal what the file holds, in order and values.
        EXPECT_EQ(dump(), DumpFile(*inFile, {u"", u"x", u"y"}));
    }
}

// Another thread's reads and writes wait for a transaction to end: they never see what a
// nested transaction took back, and theirs are not lost with what the outermost drops.
TEST_F(RegistryTest, AnotherThreadWaitsForTheTransactionAndSeesOnlyWhatItKept)
{
    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Kept"));
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        // Initial values are set so every check below would fail if the thread never ran.
        std::atomic<bool> started{false};
        bool sawDropped = true;
        bool sawKept = false;
        bool sawCommitted = !commit;
        LONG wrote = ERROR_CANTWRITE;
        std::thread other;
        {
            RegistryTransaction outermost;
            EXPECT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Committed"));
            {
                RegistryTransaction nested;
                EXPECT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\Dropped"));
                EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Kept"));
                // The thread starts after the nested transaction has created Dropped and deleted
                // Kept, while both transactions are still open.
                other = std::thread([&] {
                    started = true;
                    sawDropped = KeyExists(HKEY_CURRENT_USER, u"Software\\Dropped");
                    sawKept = KeyExists(HKEY_CURRENT_USER, u"Software\\Kept");
                    sawCommitted = KeyExists(HKEY_CURRENT_USER, u"Software\\Committed");
                    wrote = SetTextAt(u"Software\\Other");
                });
                // Waits until the thread is running, so its reads and write are made while the
                // transaction is still open.
                while (!started)
                    std::this_thread::yield();
            }
            if (commit) {
                EXPECT_EQ(ERROR_SUCCESS, outermost.Commit());
            }
        }
        other.join();
        // The thread waited until the outermost ended, so Dropped was already gone and Kept back
        // when it read them.
        EXPECT_FALSE(sawDropped);
        EXPECT_TRUE(sawKept);
        EXPECT_EQ(commit, sawCommitted);
        // Its own write comes after the outermost has ended, so it succeeds and reaches the file
        // even when the outermost was dropped.
        EXPECT_EQ(ERROR_SUCCESS, wrote);
        registry_detail::RegNode root;
        ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
        const auto inFile = [&](const char16_t* name) {
            return registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", u"Software", name}) != nullptr;
        };
        EXPECT_TRUE(inFile(u"Kept"));
        EXPECT_TRUE(inFile(u"Other"));
        EXPECT_FALSE(inFile(u"Dropped"));
        EXPECT_EQ(commit, inFile(u"Committed"));
        // Clears the keys so the next case starts from the same registry.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Committed");
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Other");
    }
}

// Another process's file can look like the one read before (same inode, size and time);
// its contents must still be read.
TEST_F(RegistryTest, AnotherWritersFileIsReadEvenWhenItLooksTheSame)
{
    // Reading AAAA first lets the process hold the file's contents and its inode, size and times
    // before another writer changes it.
    ASSERT_EQ(ERROR_SUCCESS, SetTextAt(u"Software\\AAAA"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\AAAA"));
    struct stat before {};
    ASSERT_EQ(0, ::stat(file_.Path().c_str(), &before));

    registry_detail::RegNode root;
    ASSERT_TRUE(registry_detail::ParseTree(FileText(file_.Path()), root));
    // BBBB has the same length as AAAA, so the serialized text has the same size as the file.
    registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", u"Software", u"AAAA"})->name = u"BBBB";
    const std::string text = registry_detail::SerializeTree(root, 0x1234567890ABCDEFull);
    // If the sizes differed, the file would not look the same and the check would prove nothing.
    ASSERT_EQ(static_cast<std::size_t>(before.st_size), text.size());
    {
        // Opening for both input and output does not truncate the file, so the same inode is
        // overwritten in place.
        std::ofstream out(file_.Path(), std::ios::binary | std::ios::in | std::ios::out);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Setting the access and modification times back to the saved ones makes the file's stat look
    // as it did before.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file_.Path().c_str(), times, 0));

    // The process must read the new contents despite the matching stat, so it sees BBBB and not
    // AAAA.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\BBBB"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\AAAA"));
}

TEST(RegistryFileTest, TextFormKeepsOddNamesAndBytes)
{
    registry_detail::RegNode root;
    bool created = false;
    // Key names with a space, a percent sign, a tab and a non-ASCII character, to check they
    // survive the text form.
    registry_detail::RegNode* key = root.AddKey(u"HKEY_CURRENT_USER", &created)->AddKey(u"a %b\tc d°", &created);
    key->values.push_back({u"", REG_SZ, {0x41, 0x00, 0x00, 0x00}});
    key->values.push_back({u"x\ny\\z", REG_DWORD, {1, 2, 3, 4}});  // a value name may hold a backslash
    // An empty key must also survive the round trip, though it has no values.
    key->AddKey(u"empty", &created);
    registry_detail::RegNode back;
    ASSERT_TRUE(registry_detail::ParseTree(registry_detail::SerializeTree(root), back));
    // Serializing the parsed tree gives the same text, so nothing changes on the way through.
    EXPECT_EQ(registry_detail::SerializeTree(root), registry_detail::SerializeTree(back));
    // FindPath finds the keys by their names in another case.
    EXPECT_NE(nullptr, registry_detail::FindPath(back, {u"HKEY_CURRENT_USER", u"A %B\tC D°", u"EMPTY"}));
    // Malformed texts are refused: ParseTree returns false.
    EXPECT_FALSE(registry_detail::ParseTree("K7140 registry 1\nV\tx\t4\t00\n", back));
    EXPECT_FALSE(registry_detail::ParseTree("K7140 registry 1\nK\ta%00\n", back));
}

}  // namespace
