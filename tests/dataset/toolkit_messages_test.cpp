// Toolkit messages: the translation file's text when the DTM has one, else the built-in English.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dataset/toolkit_messages.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_object.h"

namespace k7140 {
namespace {

class TranslationFake : public ComObjectRoot, public DispatchImpl<ITranslationSource> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<TranslationFake, ITranslationSource>()};
        return map;
    }

    std::map<std::u16string, std::u16string> texts;
    HRESULT lookupResult = S_OK;

    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override
    {
        *found = VARIANT_FALSE;
        if (FAILED(lookupResult))
            return lookupResult;
        const auto entry = texts.find(std::u16string(path, SysStringLen(path)));
        if (entry != texts.end()) {
            *text = SysAllocString(entry->second.c_str());
            *found = VARIANT_TRUE;
        }
        return S_OK;
    }
    HRESULT GetLanguageCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetLanguageLcid(LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LoadTranslationDocument(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HasTranslation(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

std::u16string Message(IUnknown* dtm, LONG id, HRESULT expected = S_OK)
{
    ScopedBstr text(u"left over");
    EXPECT_EQ(expected, GetToolkitMessage(dtm, id, text.Receive()));
    return text.Get() == nullptr ? u"(null)" : std::u16string(text.View());
}

TEST(ToolkitMessages, BuiltInTextsWithoutATranslation)
{
    ComObject<TranslationFake>* fake = nullptr;
    ASSERT_EQ(S_OK, ComObject<TranslationFake>::CreateInstance(&fake));
    ComPtr<IUnknown> holder;
    holder.Attach(static_cast<ITranslationSource*>(fake));
    const struct {
        LONG id;
        const char16_t* text;
    } kBuiltIn[] = {
        {2001, u"An error occurred during IDtmParameter::SetParameters"},
        {2002, u"There are invalid parameters in the data set"},
        {2003, u"Error occured during lock of DTM data set"},
        {2004, u"Unable to unlock DTM data set"},
        {6001, u"DTM is forced to shutdown. There are ActiveX open. Discard all changes?"},
        {6002, u"Release DTM"},
        {3001, u"There are active connections to the DTM.\nShall they be terminated now?"},
        {3002, u"DTM Warning"},
        {3003, u"(null)"},
        {0, u"(null)"},
    };
    for (const auto& message : kBuiltIn) {
        SCOPED_TRACE(message.id);
        EXPECT_EQ(message.text, Message(nullptr, message.id));
        EXPECT_EQ(message.text, Message(holder.Get(), message.id));  // the file has no text for it
        fake->lookupResult = E_FAIL;
        EXPECT_EQ(message.text, Message(holder.Get(), message.id));  // the lookup fails
        fake->lookupResult = S_OK;
    }
}

TEST(ToolkitMessages, TranslationByIdAndNullOut)
{
    ComObject<TranslationFake>* fake = nullptr;
    ASSERT_EQ(S_OK, ComObject<TranslationFake>::CreateInstance(&fake));
    ComPtr<IUnknown> holder;
    holder.Attach(static_cast<ITranslationSource*>(fake));
    fake->texts[u"localization/ToolkitMessages/Message[@id=\"2001\"]"] = u"Fehler %s%n";
    fake->texts[u"localization/ToolkitMessages/Message[@id=\"-7\"]"] = u"negative";
    EXPECT_EQ(u"Fehler %s%n", Message(holder.Get(), 2001));
    EXPECT_EQ(u"negative", Message(holder.Get(), -7));
    EXPECT_EQ(u"Release DTM", Message(holder.Get(), 6002));
    EXPECT_EQ(E_POINTER, GetToolkitMessage(holder.Get(), 2001, nullptr));
}

}  // namespace
}  // namespace k7140
