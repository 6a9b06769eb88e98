#include "dataset/toolkit_messages.h"

#include <string>

#include "dataset/parameter_context.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

struct ToolkitMessage {
    LONG id;
    const char16_t* text;
};

constexpr ToolkitMessage kBuiltInMessages[] = {
    {kMessageUploadQuestion, u"There was an error during upload parameters.\r\nDo you want to stop upload?"},
    {kMessageUploadTitle, u"Upload Parameters"},
    {kMessageDownloadQuestion, u"There was an error during download parameters.\r\nDo you want to stop download?"},
    {kMessageDownloadTitle, u"Download Parameters"},
    {kMessageSetParametersFailed, u"An error occurred during IDtmParameter::SetParameters"},
    {kMessageInvalidParameters, u"There are invalid parameters in the data set"},
    {kMessageLockFailed, u"Error occured during lock of DTM data set"},
    {kMessageUnlockFailed, u"Unable to unlock DTM data set"},
    {kMessageConnectionsQuestion, u"There are active connections to the DTM.\nShall they be terminated now?"},
    {kMessageConnectionsTitle, u"DTM Warning"},
    {kMessageApplyTitle, u"Warning"},
    {kMessageApplyQuestion, u"Apply changes?"},
    {kMessageReleaseQuestion, u"DTM is forced to shutdown. There are ActiveX open. Discard all changes?"},
    {kMessageReleaseTitle, u"Release DTM"},
};

}  // namespace

HRESULT GetToolkitMessage(IUnknown* dtm, LONG id, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    if (auto translation = QueryDtm<ITranslationSource>(dtm)) {
        const std::string digits = std::to_string(id);
        const ScopedBstr path(u"localization/ToolkitMessages/Message[@id=\"" +
                              std::u16string(digits.begin(), digits.end()) + u"\"]");
        ScopedBstr translated;
        VARIANT_BOOL found = VARIANT_FALSE;
        const HRESULT hr = translation->GetLocaleText(path.Get(), translated.Receive(), &found);
        if (IsMemoryFailure(hr))
            return hr;  // the built-in text is no stand-in for a translation that could not be read
        if (SUCCEEDED(hr) && found == VARIANT_TRUE) {
            *text = translated.Release();
            return S_OK;
        }
    }
    for (const ToolkitMessage& message : kBuiltInMessages) {
        if (message.id == id) {
            *text = SysAllocString(message.text);
            return *text != nullptr ? S_OK : E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

}  // namespace k7140
