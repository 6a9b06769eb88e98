// Building and reading raw stream bytes in the persistence tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"

namespace k7140::testing {

// Little-endian bytes written by hand, in the layout of the persistence stream.
class Bytes {
public:
    Bytes& U16(USHORT v) { return Raw(&v, 2); }
    Bytes& U32(ULONG v) { return Raw(&v, 4); }
    Bytes& Raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const BYTE*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    // A counted text: byte length with the NUL, the UTF-16 characters, the NUL.
    Bytes& Text(const std::u16string& text)
    {
        U32(static_cast<ULONG>(2 * (text.size() + 1)));
        Raw(text.c_str(), 2 * (text.size() + 1));
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    std::vector<BYTE> bytes;
};

inline ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes, std::size_t size = SIZE_MAX)
{
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    const std::size_t n = size < bytes.size() ? size : bytes.size();
    if (n != 0)
        stream->Write(bytes.data(), static_cast<ULONG>(n), nullptr);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    return stream;
}

inline std::vector<BYTE> BytesOf(IStream* stream)
{
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (!bytes.empty())
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    return bytes;
}

inline ULONGLONG PositionOf(IStream* stream)
{
    ULARGE_INTEGER position{};
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    return position.QuadPart;
}

}  // namespace k7140::testing
