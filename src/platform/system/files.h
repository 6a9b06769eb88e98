// Files, as far as the system reads them: CreateFile opens an existing file for reading,
// GetFileSize, GetFileTime and ReadFile take its size, times and content, CloseHandle closes it. A file handle lives in
// the process-wide handle table like every other handle. "\" and "/" both separate the
// folders of a path.
#pragma once

#include "platform/com/wintypes.h"
#include "platform/system/sync.h"

struct OVERLAPPED;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// Opens the existing regular file fileName with GENERIC_READ and OPEN_EXISTING (any other
// access or disposition: ERROR_INVALID_PARAMETER). INVALID_HANDLE_VALUE on failure with the
// last error ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (the folder is missing),
// ERROR_ACCESS_DENIED (no read permission, or a folder), ERROR_FILENAME_EXCED_RANGE or
// ERROR_INVALID_NAME. The share mode is accepted as given: nothing here writes the files
// that are read.
HANDLE CreateFile(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// The low 32 bits of the size, the high ones into *sizeHigh when given. INVALID_FILE_SIZE
// with a last error other than 0 on failure; a size whose low part is INVALID_FILE_SIZE
// leaves the last error 0.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// The file's times as FILETIMEs (100-nanosecond intervals since 1601-01-01 UTC) into
// whichever of the three is given; the creation time is the time of the last status change,
// the nearest a Linux file system keeps. FALSE with ERROR_INVALID_HANDLE on failure.
BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime);
// Reads up to bytesToRead bytes from the file's position into buffer; *bytesRead is less
// only at the end of the file. No overlapped reads (ERROR_INVALID_PARAMETER), and bytesRead
// is required.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped);
