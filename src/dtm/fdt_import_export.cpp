// IDtmImportExport: the values of the persisted data set as a PARAMETERS document in a
// stream, a 4-byte little-endian byte count followed by the text in the ANSI code page.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dtm/fdt_services_part.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDataSetUpdate.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_boundary.h"
#include "platform/persist/stream.h"
#include "platform/system/handles.h"

namespace k7140 {
namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\"?> \r\n";
// Imported text is read in pieces of this size: the count in the stream is never trusted to
// size a buffer.
constexpr ULONG kReadChunk = 0x10000;

bool MayTransferValues(const DtmMembers& m) { return m.state == 8 && m.userLevel > 1; }

// The text in the ANSI code page; a character the code page lacks becomes its character
// reference, which the reading XML parser turns back into the character.
std::string AnsiWithCharacterReferences(std::u16string_view text)
{
    // A conversion that ran out of memory answers 0: the text fails as its own string would.
    const auto converted = [&](int count) {
        if (count == 0 && !text.empty() && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
            throw std::bad_alloc();
        return count;
    };
    BOOL lossy = FALSE;
    const int size = converted(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                                   static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy));
    if (!lossy) {
        std::string ansi(static_cast<std::size_t>(size), '\0');
        converted(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                      ansi.data(), size, nullptr, nullptr));
        return ansi;
    }
    std::string ansi;
    ansi.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char byte = 0;
        BOOL replaced = FALSE;
        const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (!pair && WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &text[i], 1, &byte, 1, nullptr, &replaced) == 1 &&
            !replaced) {
            ansi += byte;
            continue;
        }
        unsigned codePoint = text[i];
        if (pair)
            codePoint = 0x10000 + ((static_cast<unsigned>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        i += pair ? 1 : 0;
        ansi += "&#" + std::to_string(codePoint) + ";";
    }
    return ansi;
}

// Writes all bytes; a failure or a short write is E_FAIL.
HRESULT WriteAll(IStream* stream, const void* bytes, ULONG count)
{
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, count, &written);
    return FAILED(hr) || written != count ? E_FAIL : S_OK;
}

// At most count bytes, up to the stream's end; E_FAIL when a read fails.
HRESULT ReadUpTo(IStream* stream, ULONG count, std::string* bytes)
{
    std::vector<char> chunk(kReadChunk);
    while (bytes->size() < count) {
        const ULONG wanted = std::min<ULONG>(kReadChunk, count - static_cast<ULONG>(bytes->size()));
        ULONG read = 0;
        if (FAILED(stream->Read(chunk.data(), wanted, &read)))
            return E_FAIL;
        bytes->append(chunk.data(), read);
        if (read < wanted)
            break;  // the stream ended before the count
    }
    return S_OK;
}

}  // namespace

HRESULT FdtServicesPart::Export(IStream* stream, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        if (!MayTransferValues(Members()) || stream == nullptr)
            return S_FALSE;
        ScopedBstr document;
        if (FAILED(WriteExportDocument(document.Receive())))
            return S_FALSE;
        const std::string text = AnsiWithCharacterReferences(std::u16string(kDeclaration) + std::u16string(document.View()));
        const ULONG count = static_cast<ULONG>(text.size());
        const unsigned char countBytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                             static_cast<unsigned char>(count >> 16),
                                             static_cast<unsigned char>(count >> 24)};
        if (FAILED(WriteAll(stream, countBytes, sizeof countBytes)) || FAILED(WriteAll(stream, text.data(), count)))
            return S_FALSE;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::Import(IStream* stream, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        if (!MayTransferValues(Members()) || stream == nullptr)
            return S_FALSE;
        unsigned char countBytes[4] = {};
        ULONG read = 0;
        if (FAILED(stream->Read(countBytes, sizeof countBytes, &read)) || read != sizeof countBytes)
            return S_FALSE;
        const ULONG count = countBytes[0] | (countBytes[1] << 8) | (countBytes[2] << 16) |
                            (static_cast<ULONG>(countBytes[3]) << 24);
        std::string bytes;
        if (FAILED(ReadUpTo(stream, count, &bytes)))
            return S_FALSE;
        bytes.resize(std::strlen(bytes.c_str()));  // the text ends at a first NUL
        // One bulk update around the import: what follows from the values is held back with
        // them, and the frame gets one modified mark and one save request when it ends; an
        // import that changed no value asks for no save.
        auto update = Query<IDataSetUpdate>();
        if (update != nullptr)
            update->SetBulkUpdate(VARIANT_TRUE);
        const HRESULT stored = ReadImportDocument(ScopedBstr(AnsiToWide(bytes)));
        const bool imported = SUCCEEDED(stored);
        if (stored == S_OK) {
            if (auto modified = Query<IDataSetModified>())
                modified->SetModified(1);
        }
        if (update != nullptr)
            update->SetBulkUpdate(VARIANT_FALSE);
        if (!imported)
            return S_FALSE;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::WriteExportDocument(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::ReadImportDocument(BSTR)
{
    return E_NOTIMPL;
}

}  // namespace k7140
