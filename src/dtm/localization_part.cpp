#include "dtm/localization_part.h"

namespace k7140 {

HRESULT LocalizationPart::GetLocaleText(BSTR, BSTR*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::GetLanguageCount(LONG*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::GetLanguageLcid(LONG, ULONG*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::SetLanguage(LONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::LoadTranslationDocument(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::HasTranslation(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::ReloadTranslation(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::IsTranslationAvailable(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::SelectLanguage(LONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::Translate(LONG)
{
    return E_NOTIMPL;
}

HRESULT LocalizationPart::GetAboutFilePath(BSTR*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
