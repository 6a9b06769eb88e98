#include "dataset/stream_io.h"

#include <bit>

#include "platform/automation/scoped_bstr.h"

static_assert(std::endian::native == std::endian::little, "stream numbers and UTF-16LE texts are copied as they lie in memory");

namespace k7140 {
namespace {

constexpr ULONGLONG kMaxUnsizedText = 16u * 1024 * 1024;

}  // namespace

HRESULT ReadExact(IStream* stream, void* buffer, ULONG size)
{
    if (stream == nullptr || buffer == nullptr)
        return E_POINTER;
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr))
        return hr;
    return read == size ? S_OK : E_FAIL;
}

HRESULT WriteAll(IStream* stream, const void* buffer, ULONG size)
{
    if (stream == nullptr || buffer == nullptr)
        return E_POINTER;
    ULONG written = 0;
    const HRESULT hr = stream->Write(buffer, size, &written);
    if (FAILED(hr))
        return hr;
    return written == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadU16(IStream* stream, USHORT* value) { return ReadExact(stream, value, sizeof *value); }
HRESULT ReadU32(IStream* stream, ULONG* value) { return ReadExact(stream, value, sizeof *value); }
HRESULT WriteU16(IStream* stream, USHORT value) { return WriteAll(stream, &value, sizeof value); }
HRESULT WriteU32(IStream* stream, ULONG value) { return WriteAll(stream, &value, sizeof value); }

HRESULT RemainingBytes(IStream* stream, ULONGLONG* remaining)
{
    if (stream == nullptr || remaining == nullptr)
        return E_POINTER;
    ULARGE_INTEGER position{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    if (FAILED(hr))
        return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    *remaining = stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
    return S_OK;
}

HRESULT WriteCountedText(IStream* stream, BSTR text)
{
    if (text == nullptr)
        return WriteU32(stream, 0);
    const ULONG characters = SysStringLen(text);
    if (characters >= 0x7FFFFFFEu)
        return E_INVALIDARG;
    const ULONG bytes = 2 * (characters + 1);
    HRESULT hr = WriteU32(stream, bytes);
    if (FAILED(hr))
        return hr;
    // A BSTR always carries its terminating NUL behind its characters.
    return WriteAll(stream, text, bytes);
}

HRESULT ReadCountedText(IStream* stream, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    ULONG bytes = 0;
    HRESULT hr = ReadU32(stream, &bytes);
    if (FAILED(hr))
        return hr;
    if (bytes == 0)
        return S_OK;
    if (bytes % 2 != 0 || bytes < 2)
        return E_FAIL;
    ULONGLONG remaining = 0;
    if (FAILED(RemainingBytes(stream, &remaining)))
        remaining = kMaxUnsizedText;  // a stream that cannot tell its size still gets no larger text
    if (bytes > remaining)
        return E_FAIL;
    // The text is read straight into the BSTR, its NUL into the BSTR's own terminator.
    const UINT characters = bytes / 2 - 1;
    ScopedBstr result;
    result.Reset(SysAllocStringLen(nullptr, characters));
    if (result.Get() == nullptr)
        return E_OUTOFMEMORY;
    hr = ReadExact(stream, result.Get(), bytes);
    if (FAILED(hr))
        return hr;
    if (result.Get()[characters] != 0)
        return E_FAIL;
    *text = result.Release();
    return S_OK;
}

}  // namespace k7140
