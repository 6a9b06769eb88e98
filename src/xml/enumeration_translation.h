// Enumeration texts in the DTM's current language: each entry "value;text" of a parameter's
// enumeration list gets the translation of its text, keeping every value, the order and the
// count.
#pragma once

#include <functional>

#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/unknown.h"

namespace k7140 {

// Fields of a parameter record as IParameterAttributes names them.
inline constexpr ULONG kAttributeName = 0x4;
inline constexpr ULONG kAttributeDescription = 0x8000;
inline constexpr ULONG kAttributeEnumTexts = 0x10000;
inline constexpr ULONG kAttributeValueKind = 0x20000;

// The translation of the entry with value into *text: S_OK when there is one, S_FALSE when
// not; a failure ends the rewrite.
using EntryTranslation = std::function<HRESULT(LONG value, ScopedBstr* text)>;

// A number in decimal, as "%d" or "%u" writes it.
std::u16string DecimalText(long long value);

// The entry as it is written back: the value in signed decimal, ";" and the text, taken
// through the ANSI code page (a character it lacks becomes "?").
std::u16string TranslatedEntry(LONG value, std::u16string_view text);

// Rewrites the enumeration texts of parameter id through attributes. The value kind's read
// failure is returned; a kind other than enumeration (1) or bit enumeration (2) changes
// nothing (S_OK). The texts' read failure is returned, texts that are not a one-dimensional
// VT_ARRAY|VT_BSTR give E_INVALIDARG (E_UNEXPECTED for a null array), an empty list stays as
// it is. Entries without translation keep their text; the write's result is returned.
HRESULT RewriteEnumerationTexts(IParameterAttributes* attributes, ULONG id, const EntryTranslation& translate);

// Translates the enumeration texts of parameter id through the DTM's ITranslationSource
// ("localization/DTM/EnumerationList/Enumeration[@id="<id>"]/EnumerationEntry[@id="<value>"]"),
// as RewriteEnumerationTexts does. Without IParameterAttributes: E_NOINTERFACE; without
// ITranslationSource nothing changes.
HRESULT TranslateEnumerationTexts(IUnknown* dtm, ULONG id);

}  // namespace k7140
