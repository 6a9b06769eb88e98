#include "xml/user_message.h"

#include <string>
#include <vector>

#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/string_resources.h"
#include "platform/com/com_ptr.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

// The longest text a user message keeps, in characters.
constexpr int kUserMessageMax = 4096;

}  // namespace

HRESULT GetUserMessage(UINT id, BSTR* out, IUnknown* object)
{
    if (out == nullptr)
        return E_POINTER;
    std::vector<char> buffer(kUserMessageMax + 1, '\0');
    const int length = LoadStringA(nullptr, id, buffer.data(), kUserMessageMax + 1);  // room for the NUL
    std::u16string text = AnsiToWide(std::string_view(buffer.data(), length > 0 ? length : 0));

    ComPtr<ITranslationSource> translation;
    if (object != nullptr &&
        SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(translation.GetAddressOf()))) && translation != nullptr) {
        const std::string digits = std::to_string(static_cast<INT>(id));  // the id as "%d" writes it
        const ScopedBstr path(u"localization/UserMessages/Message[@resId=\"" +
                              std::u16string(digits.begin(), digits.end()) + u"\"]");
        ScopedBstr translated;
        VARIANT_BOOL found = VARIANT_FALSE;
        const HRESULT hr = translation->GetLocaleText(path.Get(), translated.Receive(), &found);
        if (IsMemoryFailure(hr))
            return hr;
        if (SUCCEEDED(hr) && found == VARIANT_TRUE)
            text = translated.View();
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace k7140
