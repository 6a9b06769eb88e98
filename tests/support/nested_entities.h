// A small hostile document: an internal subset declaring entities in levels, each naming the
// one below it fanOut times, so that reading the declarations would make a text of
// 10 * fanOut^(levels-1) characters out of a few hundred bytes. Followed by the body.
#pragma once

#include <string>
#include <string_view>

namespace k7140::test {

inline std::u16string NestedEntityDocument(std::u16string_view root, int levels, int fanOut, std::u16string_view body)
{
    const auto number = [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    std::u16string text = u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE " + std::u16string(root) +
                          u" [\r\n<!ENTITY e0 \"0123456789\">\r\n";
    for (int level = 1; level < levels; ++level) {
        text += u"<!ENTITY e" + number(level) + u" \"";
        for (int k = 0; k < fanOut; ++k)
            text += u"&e" + number(level - 1) + u";";
        text += u"\">\r\n";
    }
    return text + u"]>\r\n" + std::u16string(body);
}

}  // namespace k7140::test
