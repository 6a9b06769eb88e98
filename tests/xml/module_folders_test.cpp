// The module's folders, and where the translation file is looked for: the registry's
// "TranslationPath" when it is usable, else the folder of the module that holds the code.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/automation/code_page.h"
#include "platform/registry/registry.h"
#include "support/registry_test_file.h"
#include "xml/module_folders.h"
#include "xml/translation_file.h"

namespace k7140 {
namespace {

// This test program holds the DTM's code, so it is the module.
std::u16string ProgramFolder()
{
    return Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) + u"/";
}

std::u16string FixtureFolder(const char* name)
{
    return Utf8ToWide(std::string(K7140_FIXTURE_DIR) + "/translation/" + name);
}

void SetTranslationPath(DWORD type, const void* data, DWORD bytes)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, kFilesKey, kTranslationPathValue, type, data, bytes), ERROR_SUCCESS);
}

void SetTranslationPath(const std::u16string& folder)
{
    SetTranslationPath(REG_SZ, folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
}

TEST(ModuleFolders, AreTheFolderOfTheModuleFile)
{
    EXPECT_EQ(GetModuleFilePath(), Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(GetModuleDirectory(), ProgramFolder());
    EXPECT_EQ(GetDocumentsFolder(), ProgramFolder() + u"Documents\\");
}

TEST(TranslationFolder, IsTheConfiguredFolderWithOneSeparatorElseTheModulesOwn)
{
    ScopedRegistryFile registry;
    EXPECT_EQ(GetTranslationFolder(), ProgramFolder());  // no key

    const std::u16string fixture = FixtureFolder("declared_utf8");
    struct Row {
        std::u16string value;
        std::u16string folder;
    };
    const Row rows[] = {
        {fixture, fixture + u"\\"},
        {fixture + u"\\", fixture + u"\\"},
        {fixture + u"/", fixture + u"/"},
    };
    ScopedBstr first;
    for (const Row& row : rows) {
        SetTranslationPath(row.value);
        EXPECT_EQ(GetTranslationFolder(), row.folder);
        EXPECT_EQ(GetTranslationFilePath(), row.folder + u"K7140PA_Translation.xml");
        // Each form names the one file.
        ScopedBstr text;
        ASSERT_EQ(ReadAnsiTextFile(GetTranslationFilePath(), &text), S_OK) << WideToUtf8(row.value);
        if (first.Get() == nullptr)
            first.Allocate(text.View());
        EXPECT_EQ(text.View(), first.View());
    }

    // A value that is empty, not a text, or longer than 259 characters counts as missing.
    const std::u16string longest = u"/" + std::u16string(258, u'l');
    SetTranslationPath(longest);
    EXPECT_EQ(GetTranslationFolder(), longest + u"\\");
    for (const std::u16string& unusable : {std::u16string(), longest + u"l"}) {
        SetTranslationPath(unusable);
        EXPECT_EQ(GetTranslationFolder(), ProgramFolder()) << unusable.size();
    }
    const DWORD number = 7;
    SetTranslationPath(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(GetTranslationFolder(), ProgramFolder());
}

}  // namespace
}  // namespace k7140
