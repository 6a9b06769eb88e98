// Gives one test a registry file of its own, so that tests running side by side never see
// each other's keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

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
