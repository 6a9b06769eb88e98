// The registry file from outside: Windows' limits on names and depth hold for the file and
// for the functions that create keys and values; deep and wide files are read, written and
// freed in time and stack in proportion to nothing but their size; a file without a
// generation line is read once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/scoped_hkey.h"
#include "support/registry_test_file.h"

namespace {

using registry_detail::RegNode;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// "HKEY_CURRENT_USER\k\k\...": the user key and `levels` keys below it, on one line.
std::string DeepKeyLine(std::size_t levels, const std::string& name = "k")
{
    std::string line = "K\tHKEY_CURRENT_USER";
    for (std::size_t i = 0; i < levels; ++i)
        line += "\\" + name;
    return line + "\n";
}

std::string WideFile(std::size_t siblings)
{
    std::string text = "K7140 registry 1\n";
    for (std::size_t i = 0; i < siblings; ++i)
        text += "K\tHKEY_CURRENT_USER\\Wide\\k" + std::to_string(i) + "\n";
    return text;
}

std::u16string DeepPath(std::size_t levels)
{
    std::u16string path = u"k";
    for (std::size_t i = 1; i < levels; ++i)
        path += u"\\k";
    return path;
}

DWORD SubKeyCount(HKEY root, const char16_t* path)
{
    ScopedHkey key;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(root, path, 0, KEY_READ, key.Receive()));
    DWORD count = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr));
    return count;
}

LONG CreateKey(HKEY root, const std::u16string& path)
{
    ScopedHkey key;
    return RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);
}

class RegistryHostileFileTest : public ::testing::Test {
protected:
    ScopedRegistryFile file_;
};

TEST_F(RegistryHostileFileTest, FilesBeyondWindowsLimitsAreDamagedAndStayAsTheyAre)
{
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"100,000 levels on one line", "K7140 registry 1\n" + DeepKeyLine(100000)},
        {"513 levels", "K7140 registry 1\n" + DeepKeyLine(513)},
        {"a key name of 256 characters", "K7140 registry 1\n" + DeepKeyLine(1, std::string(256, 'n'))},
        {"a key name with a backslash", "K7140 registry 1\n" + DeepKeyLine(1, "a%005Cb")},
        {"a key name with a NUL", "K7140 registry 1\n" + DeepKeyLine(1, "a%0000")},
        {"a value name of 16,384 characters",
         "K7140 registry 1\n" + DeepKeyLine(1) + "V\t" + std::string(16384, 'v') + "\t4\t01000000\n"},
    };
    for (const auto& row : rows) {
        WriteFile(file_.Path(), row.text);
        ScopedHkey key;
        EXPECT_EQ(ERROR_CANTREAD, RegOpenKeyEx(HKEY_CURRENT_USER, u"k", 0, KEY_READ, key.Receive())) << row.what;
        EXPECT_EQ(ERROR_CANTREAD, CreateKey(HKEY_CURRENT_USER, u"Other")) << row.what;
        EXPECT_EQ(row.text, FileText(file_.Path())) << row.what;
    }
}

TEST_F(RegistryHostileFileTest, FilesAtWindowsLimitsAreReadAndWrittenInProportionToTheirSize)
{
    const struct {
        const char* what;
        std::string text;
        const char16_t* parent;  // a key whose subkeys are counted
        DWORD subKeys;
    } rows[] = {
        {"512 levels", "K7140 registry 1\n" + DeepKeyLine(512), u"k", 1},
        {"512 levels of 255-character names", "K7140 registry 1\n" + DeepKeyLine(512, std::string(255, 'n')), nullptr, 0},
        {"100,000 siblings", WideFile(100000), u"Wide", 100000},
        {"a value name of 16,383 characters",
         "K7140 registry 1\n" + DeepKeyLine(1) + "V\t" + std::string(16383, 'v') + "\t4\t01000000\n", nullptr, 0},
    };
    for (const auto& row : rows) {
        WriteFile(file_.Path(), row.text);
        if (row.parent != nullptr) {
            EXPECT_EQ(row.subKeys, SubKeyCount(HKEY_CURRENT_USER, row.parent)) << row.what;
        }
        ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Written")) << row.what;
        const std::string written = FileText(file_.Path());
        // The key added, the generation line, and nothing that grows with the depth.
        EXPECT_LT(written.size(), row.text.size() + 64) << row.what;
        RegNode root;
        ASSERT_TRUE(registry_detail::ParseTree(written, root)) << row.what;
        EXPECT_NE(nullptr, registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", u"Written"})) << row.what;
        if (row.parent != nullptr) {
            const RegNode* parent = registry_detail::FindPath(root, {u"HKEY_CURRENT_USER", row.parent});
            ASSERT_NE(nullptr, parent) << row.what;
            EXPECT_EQ(row.subKeys, parent->Keys().size()) << row.what;
        }
    }
    // The deepest key of the first file is still there, as deep as it was.
    WriteFile(file_.Path(), rows[0].text);
    ScopedHkey deepest;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, DeepPath(512).c_str(), 0, KEY_READ, deepest.Receive()));
}

TEST(RegistryTreeTest, ADeepTreeIsWrittenAsOneLineAndFreedWithoutRecursion)
{
    constexpr std::size_t kLevels = 100000;
    std::string text;
    {
        RegNode root;
        RegNode* node = root.AddKey(u"HKEY_CURRENT_USER", nullptr);
        for (std::size_t i = 0; i < kLevels; ++i)
            node = node->AddKey(u"k", nullptr);
        node->values.push_back({u"v", REG_DWORD, {1, 0, 0, 0}});
        text = registry_detail::SerializeTree(root);
    }  // freed here: a recursive destructor would run out of stack
    EXPECT_EQ("K7140 registry 1\n" + DeepKeyLine(kLevels) + "V\tv\t4\t01000000\n", text);
    RegNode back;
    EXPECT_FALSE(registry_detail::ParseTree(text, back));  // beyond 512 levels
}

TEST(RegistryTreeTest, KeysWithoutValuesAreMadeByTheirSubkeysLinesInTheSameOrder)
{
    const std::string text = "K7140 registry 1\n"
                             "K\tHKEY_CURRENT_USER\\a\n"
                             "V\tx\t1\t4100\n"
                             "K\tHKEY_CURRENT_USER\\a\\b\\c\n"
                             "K\tHKEY_CURRENT_USER\\a\\d\n"
                             "K\tHKEY_CURRENT_USER\\e\\f\n"
                             "K\tHKEY_CURRENT_USER\\g\n";
    RegNode root;
    ASSERT_TRUE(registry_detail::ParseTree(text, root));
    EXPECT_EQ(text, registry_detail::SerializeTree(root));
    // Written from keys made one level at a time, the text is the same.
    RegNode built;
    RegNode* user = built.AddKey(u"HKEY_CURRENT_USER", nullptr);
    RegNode* a = user->AddKey(u"a", nullptr);
    a->values.push_back({u"x", REG_SZ, {0x41, 0x00}});
    a->AddKey(u"b", nullptr)->AddKey(u"c", nullptr);
    a->AddKey(u"d", nullptr);
    user->AddKey(u"e", nullptr)->AddKey(u"f", nullptr);
    user->AddKey(u"g", nullptr);
    EXPECT_EQ(text, registry_detail::SerializeTree(built));
    // Lookups ignore case through the index, and removal keeps it in step.
    EXPECT_EQ(a, user->FindKey(u"A"));
    EXPECT_TRUE(user->RemoveKey(u"A"));
    EXPECT_EQ(nullptr, user->FindKey(u"a"));
    bool created = false;
    EXPECT_NE(nullptr, user->AddKey(u"a", &created));
    EXPECT_TRUE(created);
}

TEST_F(RegistryHostileFileTest, CreatingBeyondWindowsLimitsFailsAndWritesNothing)
{
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Before"));
    const std::string before = FileText(file_.Path());
    const struct {
        const char* what;
        HKEY root;
        std::u16string path;
    } refused[] = {
        {"513 levels in one call", HKEY_CURRENT_USER, DeepPath(513)},
        {"a 256-character name", HKEY_CURRENT_USER, u"Before\\" + std::u16string(256, u'n')},
        // HKEY_CLASSES_ROOT is two levels below the machine key.
        {"511 levels below the classes root", HKEY_CLASSES_ROOT, DeepPath(511)},
    };
    for (const auto& row : refused) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER, CreateKey(row.root, row.path)) << row.what;
        EXPECT_EQ(before, FileText(file_.Path())) << row.what;
    }
    ScopedHkey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Before", 0, KEY_ALL_ACCESS, key.Receive()));
    const std::u16string longName(16384, u'v');
    const DWORD one = 1;
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegSetValueEx(key.Get(), longName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)));
    EXPECT_EQ(before, FileText(file_.Path()));

    // At the limits everything is taken, and 512 levels can be reached one level at a time.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueEx(key.Get(), longName.substr(1).c_str(), 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&one), sizeof(one)));
    EXPECT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Before\\" + std::u16string(255, u'n')));
    HKEY level = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyEx(HKEY_CURRENT_USER, u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &level, nullptr));
    for (int depth = 2; depth <= 512 && level != nullptr; ++depth) {
        HKEY next = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(level, u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr))
            << depth;
        RegCloseKey(level);
        level = next;
    }
    ScopedHkey tooDeep;
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegCreateKeyEx(level, u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, tooDeep.Receive(), nullptr));
    RegCloseKey(level);
}

TEST_F(RegistryHostileFileTest, AFileWithoutAGenerationIsReadOnceAndGetsOneOnTheNextWrite)
{
    WriteFile(file_.Path(), "K7140 registry 1\nK\tHKEY_CURRENT_USER\\Software\\Hand\n");
    ScopedHkey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Hand", 0, KEY_READ, key.Receive()));
    const std::uint64_t reads = registry_detail::FileReadCount();
    for (int i = 0; i < 10; ++i) {
        ScopedHkey again;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Hand", 0, KEY_READ, again.Receive()));
    }
    EXPECT_EQ(reads, registry_detail::FileReadCount());

    // Another writer's file, still without a generation, is read again.
    WriteFile(file_.Path(), "K7140 registry 1\nK\tHKEY_CURRENT_USER\\Software\\Other\n");
    ScopedHkey other;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Other", 0, KEY_READ, other.Receive()));
    EXPECT_EQ(reads + 1, registry_detail::FileReadCount());

    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Software\\Written"));
    EXPECT_EQ(0u, FileText(file_.Path()).find("K7140 registry 1\nG\t"));
}

}  // namespace
