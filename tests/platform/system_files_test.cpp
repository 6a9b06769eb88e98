// Files read through the Win32 file functions, and the modules of the process by handle.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/system/files.h"
#include "platform/system/modules.h"
#include "platform/system/system.h"

namespace {

namespace fs = std::filesystem;

class SystemFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(::testing::TempDir()) / ("k7140-files-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return Utf8ToWide((folder_ / name).string());
    }
    std::u16string Folder() const { return Utf8ToWide(folder_.string()); }

    static HANDLE Open(const std::u16string& path, DWORD access = GENERIC_READ, DWORD disposition = OPEN_EXISTING)
    {
        return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    fs::path folder_;
};

TEST_F(SystemFiles, AFileIsReadWholeThroughEitherSeparatorAndClosed)
{
    const std::string content = "<?xml?>\xB0" "C\0tail";
    Write("a.xml", std::string(content.data(), content.size() + 5));
    for (const std::u16string& path : {Folder() + u"/a.xml", Folder() + u"\\a.xml"}) {
        HANDLE file = Open(path);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD high = 7;
        EXPECT_EQ(GetFileSize(file, &high), content.size() + 5);
        EXPECT_EQ(high, 0u);
        std::string bytes(64, '\0');
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(file, bytes.data(), 64, &read, nullptr));  // asks past the end
        EXPECT_EQ(read, content.size() + 5);
        EXPECT_EQ(bytes.substr(0, 8), content.substr(0, 8));
        ASSERT_TRUE(ReadFile(file, bytes.data(), 64, &read, nullptr));
        EXPECT_EQ(read, 0u);  // at the end
        ASSERT_TRUE(CloseHandle(file));
        EXPECT_FALSE(ReadFile(file, bytes.data(), 1, &read, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST_F(SystemFiles, WhatCannotBeOpenedSaysWhy)
{
    Write("present.xml", "x");
    struct Row {
        std::u16string path;
        DWORD access;
        DWORD disposition;
        LONG error;
    };
    const Row rows[] = {
        {Folder() + u"/missing.xml", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {Folder() + u"\\no folder\\missing.xml", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {Folder() + u"/present.xml/below", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {Folder(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // a folder is no file
        {u"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {Folder() + u"/" + std::u16string(5000, u'n'), GENERIC_READ, OPEN_EXISTING, ERROR_FILENAME_EXCED_RANGE},
        {Folder() + u"/present.xml", GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {Folder() + u"/present.xml", GENERIC_READ, 2 /* CREATE_ALWAYS */, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.path.substr(0, 80)));
        SetLastError(0);
        EXPECT_EQ(Open(row.path, row.access, row.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(row.error));
    }
    EXPECT_EQ(CreateFile(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(SystemFiles, SizesAtAndBeyondFourGigabytesKeepTheirHighPart)
{
    // Sparse files: the sizes cost no disk.
    Write("big", "");
    Write("edge", "");
    fs::resize_file(folder_ / "big", (ULONGLONG{1} << 32) + 3);
    fs::resize_file(folder_ / "edge", 0xFFFFFFFFull);
    HANDLE big = Open(Folder() + u"/big");
    HANDLE edge = Open(Folder() + u"/edge");
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    ASSERT_NE(edge, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(big, &high), 3u);
    EXPECT_EQ(high, 1u);
    // A low part equal to INVALID_FILE_SIZE is a size, told apart by the last error 0.
    SetLastError(5);
    EXPECT_EQ(GetFileSize(edge, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(big);
    CloseHandle(edge);

    // Another kind of handle is no file.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(GetFileSize(event, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DWORD read = 0;
    char byte = 0;
    EXPECT_FALSE(ReadFile(event, &byte, 1, &read, nullptr));
    CloseHandle(event);
}

ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

TEST_F(SystemFiles, TheLastWriteTimeIsTheFilesInHundredNanosecondsSince1601)
{
    Write("timed", "x");
    // 2021-01-01 00:00:00.1234567 UTC.
    const auto written = std::chrono::file_clock::from_sys(std::chrono::sys_days{std::chrono::year{2021} / 1 / 1} +
                                                           std::chrono::nanoseconds(123456789));
    fs::last_write_time(folder_ / "timed", written);
    HANDLE file = Open(Folder() + u"/timed");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME creation{}, access{}, write{};
    ASSERT_TRUE(GetFileTime(file, &creation, &access, &write));
    EXPECT_EQ(Ticks(write), 132539328001234567ull);
    EXPECT_NE(Ticks(creation), 0u);
    EXPECT_NE(Ticks(access), 0u);
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, nullptr));

    // Another write, however close, gives another time.
    fs::last_write_time(folder_ / "timed", written + std::chrono::microseconds(1));
    FILETIME later{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &later));
    EXPECT_EQ(Ticks(later) - Ticks(write), 10u);
    CloseHandle(file);
    SetLastError(0);
    EXPECT_FALSE(GetFileTime(file, nullptr, nullptr, &later));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

std::u16string ExecutablePath()
{
    return Utf8ToWide(fs::read_symlink("/proc/self/exe").string());
}

std::u16string FileNameOf(HMODULE module, DWORD size = 4096)
{
    std::u16string name(size, u'\0');
    const DWORD length = GetModuleFileName(module, name.data(), size);
    return name.substr(0, length);
}

TEST(SystemModules, AnAddressNamesTheModuleThatHoldsIt)
{
    constexpr DWORD kFromAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    HMODULE executable = nullptr;
    ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, nullptr, &executable));
    HMODULE self = nullptr;
    ASSERT_TRUE(GetModuleHandleEx(kFromAddress, reinterpret_cast<LPCWSTR>(&ExecutablePath), &self));
    EXPECT_EQ(self, executable);  // this test's code is in the executable
    EXPECT_EQ(FileNameOf(self), ExecutablePath());
    EXPECT_EQ(FileNameOf(nullptr), ExecutablePath());

    // The platform layer is a library of its own, named by its absolute path.
    HMODULE platform = nullptr;
    ASSERT_TRUE(GetModuleHandleEx(kFromAddress, reinterpret_cast<LPCWSTR>(&CreateFile), &platform));
    EXPECT_NE(platform, executable);
    const std::u16string platformFile = FileNameOf(platform);
    EXPECT_EQ(platformFile.front(), u'/');
    EXPECT_NE(platformFile.find(u"libk7140_platform.so"), std::u16string::npos) << WideToUtf8(platformFile);

    // Refused: a changed reference count, an address no module holds, a handle that is no
    // module's start.
    HMODULE none = executable;
    EXPECT_FALSE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&CreateFile), &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(none, nullptr);
    int onTheStack = 0;
    EXPECT_FALSE(GetModuleHandleEx(kFromAddress, reinterpret_cast<LPCWSTR>(&onTheStack), &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    char16_t buffer[8];
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(reinterpret_cast<char*>(platform) + 1), buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SystemModules, ABufferTooSmallTakesTheCutPathAndSaysSo)
{
    const std::u16string full = ExecutablePath();
    char16_t buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer), full.substr(0, 4));
    EXPECT_EQ(buffer[5], u'x');
    const auto exact = static_cast<DWORD>(full.size());
    EXPECT_EQ(FileNameOf(nullptr, exact).size(), exact);  // no room for the NUL: cut
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FileNameOf(nullptr, exact + 1), full);
    EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
