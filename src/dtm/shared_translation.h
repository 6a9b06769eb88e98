// What the DTMs of a process share of their translation file: the parsed file, and the
// catalogue's records with the texts a new DTM translates into English (names,
// descriptions, enumeration texts). A DTM that finds the file in the state another DTM
// loaded it in (same path, size and time of last write) takes both over instead of parsing
// and translating; a DTM that finds it in another state loads and translates it itself, as
// a lone DTM would, and offers the result to the DTMs after it. An entry lives as long as a
// DTM holds it; nothing of it is ever changed.
#pragma once

#include <memory>

#include "dataset/shared_records.h"
#include "platform/com/com_ptr.h"
#include "platform/msxml/msxml.h"
#include "xml/translation_file.h"

namespace k7140 {

struct SharedTranslation {
    FileIdentity file;
    ComPtr<IXMLDOMDocument2> document;
    // Over `base`, the catalogue's records they were translated from.
    std::shared_ptr<const SharedRecords> records;
    std::shared_ptr<const SharedRecords> base;
};

// The fields a DTM's translation writes into its records.
inline constexpr DWORD kTranslatedFields = kFieldName | kFieldDescription | kFieldEnumTexts;

// The translation of `file` made over `base`, when a DTM still holds one.
std::shared_ptr<const SharedTranslation> FindSharedTranslation(const FileIdentity& file,
                                                               const std::shared_ptr<const SharedRecords>& base);
// Offers a translation to the DTMs created after; an entry for the same file and base
// offered before stays.
void OfferSharedTranslation(std::shared_ptr<const SharedTranslation> translation);

}  // namespace k7140
