// Gives one test a registry file of its own, so that tests running side by side never see
// each other's keys; and reads what a registration left under HKEY_CLASSES_ROOT.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"

class ScopedRegistryFile {
public:
    ScopedRegistryFile()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = ::testing::TempDir() + "k7140-registry-" + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(::getpid());
        std::remove(path_.c_str());
        const char* previous = std::getenv("K7140_REGISTRY");
        if (previous != nullptr) {
            hadPrevious_ = true;
            previous_ = previous;
        }
        ::setenv("K7140_REGISTRY", path_.c_str(), 1);
    }
    ~ScopedRegistryFile()
    {
        std::remove(path_.c_str());
        std::remove((path_ + ".lock").c_str());
        if (hadPrevious_)
            ::setenv("K7140_REGISTRY", previous_.c_str(), 1);
        else
            ::unsetenv("K7140_REGISTRY");
    }
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Points the registry, for one scope, at a file whose replacement cannot be written: its
// name leaves no room for the suffix of the new file that replaces it, whoever runs the
// test. Every change that reaches the file then fails to be saved. The file starts with
// `content` (a registry file's text); its name is the process's own.
class UnwritableRegistryFile {
public:
    explicit UnwritableRegistryFile(const std::string& content = {})
        : path_(::testing::TempDir() + UnreplaceableName())
    {
        if (!content.empty()) {
            std::FILE* file = std::fopen(path_.c_str(), "wb");
            EXPECT_NE(nullptr, file) << path_;
            if (file != nullptr) {
                std::fwrite(content.data(), 1, content.size(), file);
                std::fclose(file);
            }
        }
        const char* previous = std::getenv("K7140_REGISTRY");
        previous_ = previous != nullptr ? previous : "";
        ::setenv("K7140_REGISTRY", path_.c_str(), 1);
    }
    ~UnwritableRegistryFile()
    {
        std::remove(path_.c_str());
        std::remove((path_ + ".lock").c_str());
        ::setenv("K7140_REGISTRY", previous_.c_str(), 1);
    }
    UnwritableRegistryFile(const UnwritableRegistryFile&) = delete;
    UnwritableRegistryFile& operator=(const UnwritableRegistryFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    // 249 characters: the longest a name may be less than the replacement's suffix.
    static std::string UnreplaceableName()
    {
        std::string name = "k7140-unwritable-" + std::to_string(::getpid()) + "-";
        name.resize(249, 'r');
        return name;
    }

    std::string path_;
    std::string previous_;
};

// A text value under HKEY_CLASSES_ROOT, or "<none>" when it cannot be read.
inline std::u16string ClassesRootText(const std::u16string& key, const char16_t* name = nullptr)
{
    std::u16string text;
    return RegReadText(HKEY_CLASSES_ROOT, key.c_str(), name, text) == ERROR_SUCCESS ? text : u"<none>";
}

inline bool ClassesRootKeyExists(const std::u16string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}
