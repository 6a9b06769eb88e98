// ISequentialStream and IStream: byte streams with a seek pointer, as the structured
// storage of the platform defines them.
#pragma once

#include "platform/com/unknown.h"
#include "platform/com/wintypes.h"

// Origins of IStream::Seek.
enum STREAM_SEEK : DWORD {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

// Element types of STATSTG::type.
enum STGTY : DWORD {
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
};

// Flags of IStream::Stat.
enum STATFLAG : DWORD {
    STATFLAG_DEFAULT = 0,
    STATFLAG_NONAME = 1,
    STATFLAG_NOOPEN = 2,
};

// Access modes reported in STATSTG::grfMode.
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;

struct STATSTG {
    LPOLESTR pwcsName;  // freed by the caller with CoTaskMemFree; NULL for unnamed streams
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    static constexpr IID kIid = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");

    // S_OK when cb bytes were read, S_FALSE when the end came first (*read says how many).
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* read) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* written) = 0;
};
inline constexpr const IID& IID_ISequentialStream = ISequentialStream::kIid;

struct IStream : ISequentialStream {
    static constexpr IID kIid = MakeGuid("{0000000C-0000-0000-C000-000000000046}");

    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** clone) = 0;
};
inline constexpr const IID& IID_IStream = IStream::kIid;
