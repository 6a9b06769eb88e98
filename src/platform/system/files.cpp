#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/com/hresult.h"
#include "platform/system/function_boundary.h"
#include "platform/system/handles.h"
#include "platform/system/kernel.h"

namespace platform_kernel {
namespace {

class FileObject final : public KernelObject {
public:
    explicit FileObject(int descriptor) : descriptor_(descriptor) {}
    ~FileObject() override { ::close(descriptor_); }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    // A file handle is signalled: no I/O of ours is ever pending on it.
    bool IsSignaled() const override { return true; }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

std::shared_ptr<FileObject> FindFile(HANDLE handle)
{
    auto file = std::dynamic_pointer_cast<FileObject>(FindHandle(handle));
    if (file == nullptr)
        SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return file;
}

bool FolderExists(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

DWORD OpenError(int error, const std::string& path)
{
    switch (error) {
    case ENOENT: return static_cast<DWORD>(FolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    case ENOTDIR: return static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
    case ENAMETOOLONG: return static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE);
    default: return static_cast<DWORD>(ERROR_ACCESS_DENIED);
    }
}

// The file system's name of a path: UTF-8, with "\" taken as the separator it is.
bool NativePath(LPCWSTR fileName, std::string* path)
{
    std::u16string wide(fileName);
    for (char16_t& c : wide)
        if (c == u'\\')
            c = u'/';
    *path = WideToUtf8(wide);
    return !path->empty();
}

}  // namespace
}  // namespace platform_kernel

HANDLE CreateFile(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                  DWORD, HANDLE)
{
    return LastErrorBoundary(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        using namespace platform_kernel;
        if (fileName == nullptr || desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            return INVALID_HANDLE_VALUE;
        }
        std::string path;
        if (!NativePath(fileName, &path)) {
            SetLastError(static_cast<DWORD>(fileName[0] == u'\0' ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME));
            return INVALID_HANDLE_VALUE;
        }
        // Non-blocking so that a FIFO or device cannot hold the open; only regular files are taken.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor < 0) {
            SetLastError(OpenError(errno, path));
            return INVALID_HANDLE_VALUE;
        }
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor);
            SetLastError(static_cast<DWORD>(ERROR_ACCESS_DENIED));
            return INVALID_HANDLE_VALUE;
        }
        std::shared_ptr<FileObject> file;
        try {
            file = std::make_shared<FileObject>(descriptor);
        } catch (...) {
            ::close(descriptor);  // no object owns it yet
            throw;
        }
        HANDLE handle = InsertHandle(std::move(file));
        if (handle == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(0);
        return handle;
    });
}

namespace {

// The status of an open file; false, with the last error set, for a handle that is no file.
bool FileStatus(HANDLE file, struct stat* status)
{
    const auto object = platform_kernel::FindFile(file);
    if (object == nullptr)
        return false;
    if (::fstat(object->Descriptor(), status) != 0) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return false;
    }
    return true;
}

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

FILETIME ToFileTime(const struct timespec& time)
{
    const ULONGLONG ticks = kUnixEpochAsFileTime + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL +
                            static_cast<ULONGLONG>(time.tv_nsec) / 100ULL;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    struct stat status {};
    if (!FileStatus(file, &status))
        return INVALID_FILE_SIZE;
    const auto size = static_cast<ULONGLONG>(status.st_size);
    if (sizeHigh != nullptr)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(0);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime)
{
    struct stat status {};
    if (!FileStatus(file, &status))
        return FALSE;
    if (creationTime != nullptr)
        *creationTime = ToFileTime(status.st_ctim);
    if (lastAccessTime != nullptr)
        *lastAccessTime = ToFileTime(status.st_atim);
    if (lastWriteTime != nullptr)
        *lastWriteTime = ToFileTime(status.st_mtim);
    return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped)
{
    if (bytesRead == nullptr || overlapped != nullptr || (buffer == nullptr && bytesToRead > 0)) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    *bytesRead = 0;
    const auto object = platform_kernel::FindFile(file);
    if (object == nullptr)
        return FALSE;
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < bytesToRead) {
        const ssize_t got = ::read(object->Descriptor(), bytes + done, bytesToRead - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *bytesRead = done;
            SetLastError(static_cast<DWORD>(ERROR_READ_FAULT));
            return FALSE;
        }
        if (got == 0)
            break;  // the end of the file
        done += static_cast<DWORD>(got);
    }
    *bytesRead = done;
    return TRUE;
}
