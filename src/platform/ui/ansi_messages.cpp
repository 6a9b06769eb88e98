// SendMessageA: the messages that carry text carry it in the ANSI code page; the window
// procedures are Unicode, so the text is converted on the way in and out.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_internal.h"

namespace {

enum class TextKind {
    None,
    In,             // lParam is a text going in
    OutSized,       // lParam is a buffer of wParam characters (WM_GETTEXT)
    OutByIndex,     // lParam is a buffer for item wParam (big enough by the caller's GETTEXTLEN)
    Length,         // the answer is a text length (WM_GETTEXTLENGTH)
    LengthByIndex,  // the answer is the length of item wParam
    Character,      // wParam is a character
};

struct TextMessage {
    UINT message;
    TextKind kind;
    UINT lengthMessage;  // for OutByIndex: the message that measures the item
    UINT textMessage;    // for LengthByIndex: the message that reads the item
};

constexpr TextMessage kTextMessages[] = {
    {WM_SETTEXT, TextKind::In, 0, 0},
    {WM_GETTEXT, TextKind::OutSized, 0, 0},
    {WM_GETTEXTLENGTH, TextKind::Length, 0, 0},
    {WM_CHAR, TextKind::Character, 0, 0},
    {WM_SYSCHAR, TextKind::Character, 0, 0},
    {EM_REPLACESEL, TextKind::In, 0, 0},
    {CB_ADDSTRING, TextKind::In, 0, 0},
    {CB_INSERTSTRING, TextKind::In, 0, 0},
    {CB_FINDSTRING, TextKind::In, 0, 0},
    {CB_FINDSTRINGEXACT, TextKind::In, 0, 0},
    {CB_SELECTSTRING, TextKind::In, 0, 0},
    {CB_GETLBTEXT, TextKind::OutByIndex, CB_GETLBTEXTLEN, 0},
    {CB_GETLBTEXTLEN, TextKind::LengthByIndex, 0, CB_GETLBTEXT},
    {LB_ADDSTRING, TextKind::In, 0, 0},
    {LB_INSERTSTRING, TextKind::In, 0, 0},
    {LB_FINDSTRING, TextKind::In, 0, 0},
    {LB_FINDSTRINGEXACT, TextKind::In, 0, 0},
    {LB_SELECTSTRING, TextKind::In, 0, 0},
    {LB_GETTEXT, TextKind::OutByIndex, LB_GETTEXTLEN, 0},
    {LB_GETTEXTLEN, TextKind::LengthByIndex, 0, LB_GETTEXT},
};

std::u16string ItemText(HWND window, UINT textMessage, UINT lengthMessage, WPARAM index)
{
    const LRESULT length = SendMessageW(window, lengthMessage, index, 0);
    if (length < 0)
        return {};
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, 0);
    const LRESULT got = SendMessageW(window, textMessage, index, reinterpret_cast<LPARAM>(buffer.data()));
    if (got < 0)
        return {};
    return std::u16string(buffer.data());
}

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using platform_ui::FindOwn;
    if (!FindOwn(window))
        return 0;
    const TextMessage* entry = nullptr;
    for (const TextMessage& candidate : kTextMessages)
        if (candidate.message == message)
            entry = &candidate;
    if (entry == nullptr)
        return SendMessageW(window, message, wParam, lParam);
    switch (entry->kind) {
    case TextKind::In: {
        if (lParam == 0)
            return SendMessageW(window, message, wParam, 0);
        const std::u16string wide = AnsiToWide(reinterpret_cast<LPCSTR>(lParam));
        return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    case TextKind::OutSized: {
        const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
        std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, 0);
        SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        return platform_ui::CopyOut(WideToAnsi(buffer.data()), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    case TextKind::Length: {
        const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
        std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, 0);
        SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        return static_cast<LRESULT>(WideToAnsi(buffer.data()).size());
    }
    case TextKind::OutByIndex: {
        if (SendMessageW(window, entry->lengthMessage, wParam, 0) < 0)
            return -1;
        const std::string text = WideToAnsi(ItemText(window, message, entry->lengthMessage, wParam));
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (buffer == nullptr)
            return -1;
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case TextKind::LengthByIndex: {
        const LRESULT length = SendMessageW(window, message, wParam, 0);
        if (length < 0)
            return length;
        return static_cast<LRESULT>(WideToAnsi(ItemText(window, entry->textMessage, message, wParam)).size());
    }
    case TextKind::Character: {
        const char narrow = static_cast<char>(wParam & 0xFF);
        const std::u16string wide = AnsiToWide(std::string_view(&narrow, 1));
        return SendMessageW(window, message, wide.empty() ? 0 : wide[0], lParam);
    }
    default:
        return SendMessageW(window, message, wParam, lParam);
    }
}
