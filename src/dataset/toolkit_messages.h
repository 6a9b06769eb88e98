// Toolkit messages: the texts of the DTM's own machinery (the transfers' questions, parameter
// documents, the data-set check, the data-set lock, the questions before release), translated
// when the translation file has them and otherwise in their built-in English.
#pragma once

#include "platform/com/unknown.h"
#include "platform/automation/bstr.h"

namespace k7140 {

// The toolkit messages the DTM reports or asks with.
inline constexpr LONG kMessageUploadQuestion = 1001;
inline constexpr LONG kMessageUploadTitle = 1002;
inline constexpr LONG kMessageDownloadQuestion = 1003;
inline constexpr LONG kMessageDownloadTitle = 1004;
inline constexpr LONG kMessageSetParametersFailed = 2001;
inline constexpr LONG kMessageInvalidParameters = 2002;
inline constexpr LONG kMessageLockFailed = 2003;
inline constexpr LONG kMessageUnlockFailed = 2004;
inline constexpr LONG kMessageConnectionsQuestion = 3001;
inline constexpr LONG kMessageConnectionsTitle = 3002;
inline constexpr LONG kMessageApplyTitle = 4001;
inline constexpr LONG kMessageApplyQuestion = 4002;
inline constexpr LONG kMessageReleaseQuestion = 6001;
inline constexpr LONG kMessageReleaseTitle = 6002;

// The translation of "localization/ToolkitMessages/Message[@id="<id>"]" through the DTM's
// ITranslationSource, else the built-in text, else a null text. E_POINTER for a null text.
HRESULT GetToolkitMessage(IUnknown* dtm, LONG id, BSTR* text);

}  // namespace k7140
