// The DTM's questions to the user: a message-box style becomes an FDT user-message document
// that the frame's IFdtDialog shows, and the frame's answer the id of the pressed button.
#include <string_view>

#include "dtm/user_interface_part.h"
#include "interfaces/IFdtDialog.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

enum Button : LONG { kNone = 0, kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct ButtonName {
    Button button;
    const char16_t* name;
};
constexpr ButtonName kButtonNames[] = {
    {kOk, u"buttonOk"},       {kCancel, u"buttonCancel"}, {kAbort, u"buttonAbort"}, {kRetry, u"buttonRetry"},
    {kIgnore, u"buttonIgnore"}, {kYes, u"buttonYes"},     {kNo, u"buttonNo"},
};

// By button set (style bits 0-3): its name and its buttons, first to third.
struct ButtonSet {
    const char16_t* name;
    Button buttons[3];
};
constexpr ButtonSet kButtonSets[] = {
    {u"buttonsOk", {kOk, kOk, kOk}},
    {u"buttonsOkCancel", {kOk, kCancel, kOk}},
    {u"buttonsAbortRetryIgnore", {kAbort, kRetry, kIgnore}},
    {u"buttonsYesNoCancel", {kYes, kNo, kCancel}},
    {u"buttonsYesNo", {kYes, kNo, kYes}},
    {u"buttonsRetryCancel", {kRetry, kCancel, kRetry}},
};

constexpr ULONG kButtonSetMask = 0x0F;
constexpr ULONG kIconMask = 0xF0;
constexpr ULONG kDefaultButtonMask = 0xF00;

const ButtonSet& ButtonSetOf(ULONG style)
{
    const ULONG set = style & kButtonSetMask;
    return set < std::size(kButtonSets) ? kButtonSets[set] : kButtonSets[0];
}

// The button pressed when the user just confirms: the set's default button.
Button DefaultButton(ULONG style)
{
    const ButtonSet& set = ButtonSetOf(style);
    switch (style & kDefaultButtonMask) {
    case 0x100: return set.buttons[1];
    case 0x200: return set.buttons[2];
    default: return set.buttons[0];
    }
}

const char16_t* MessageType(ULONG style)
{
    switch (style & kIconMask) {
    case 0x10: return u"messageStop";
    case 0x20: return u"messageQuestion";
    case 0x30: return u"messageExclamation";
    default: return u"messageInformation";
    }
}

const char16_t* NameOf(Button button)
{
    for (const ButtonName& entry : kButtonNames)
        if (entry.button == button)
            return entry.name;
    return u"buttonOk";
}

Button ButtonNamed(std::u16string_view name)
{
    for (const ButtonName& entry : kButtonNames)
        if (name == entry.name)
            return entry.button;
    return kNone;
}

constexpr char16_t kUserMessageTemplate[] =
    u"<?xml version=\"1.0\"?> <FDT \txmlns=\"x-schema:FDTUserMessageSchema.xml\" "
    u"\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"> \t<FDTUserMessage \t\tmessageType=\"%s\" "
    u"\t\tmessageButtons=\"%s\" \t\tmessageDefault=\"%s\" \t\ttitle=\"%s\"> \t\t\t<TextLine fdt:string=\"%s\"/> "
    u"\t</FDTUserMessage> </FDT>";

std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

}  // namespace

HRESULT UserInterfacePart::ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG value = 0;
        const HRESULT hr = VariantToULong(style, &value);
        return FAILED(hr) ? hr : ShowUserMessageStyle(text, title, value, button);
    }, button);
}

HRESULT UserInterfacePart::ShowUserMessageStyle(BSTR text, BSTR title, ULONG style, LONG* button)
{
    return ComBoundary([&]() -> HRESULT {
        if (button == nullptr)
            return E_POINTER;
        const Button preset = DefaultButton(style);
        *button = preset;
        DtmMembers& m = Members();
        ComPtr<IFdtDialog> dialog;
        if (m.container == nullptr || FAILED(m.container.As(&dialog)) || dialog == nullptr)
            return S_FALSE;

        // Title and text come from translations and the device: escaped once, here.
        const ScopedBstr request(FormatWide(kUserMessageTemplate, MessageType(style), ButtonSetOf(style).name,
                                            NameOf(preset), EscapedXmlText(View(title)).c_str(),
                                            EscapedXmlText(View(text)).c_str()));
        ScopedBstr tag;
        ScopedBstr answer;
        auto state = Query<IStateControl>();
        if (request.Get() == nullptr || state == nullptr || FAILED(state->GetSystemTag(tag.Receive())) ||
            FAILED(dialog->UserDialog(tag.Get(), request.Get(), answer.Receive())))
            return S_FALSE;

        ComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (m.xmlHandler == nullptr || answer.Get() == nullptr ||
            FAILED(m.xmlHandler->LoadXMLDocument(answer.Get(), document.GetAddressOf(), &loaded)) ||
            loaded != VARIANT_TRUE)
            return S_FALSE;
        ScopedBstr result;
        if (FAILED(GetXmlNodeText(result.Receive(), document.Get(), ScopedBstr(u".//@resultMessage"))) ||
            result.Get() == nullptr)
            return S_FALSE;
        *button = ButtonNamed(result.View());
        return S_OK;
    }, button);
}

}  // namespace k7140
