#include <gtest/gtest.h>

#include "platform/automation/string_resources.h"

namespace {

constexpr StringTableEntry kTable[] = {
    {605, u"Physical Block"},
    {606, u"Temperature °C"},
};

HINSTANCE TestModule() { return reinterpret_cast<HINSTANCE>(0x7140); }

class StringResources : public ::testing::Test {
protected:
    void SetUp() override { RegisterStringTable(TestModule(), kTable); }
    void TearDown() override { UnregisterStringTable(TestModule()); }
};

TEST_F(StringResources, CopiesCutsAndTerminates)
{
    WCHAR buffer[64];
    EXPECT_EQ(14, LoadString(TestModule(), 605, buffer, 64));
    EXPECT_EQ(std::u16string(u"Physical Block"), std::u16string(buffer));
    EXPECT_EQ(3, LoadString(TestModule(), 605, buffer, 4));
    EXPECT_EQ(std::u16string(u"Phy"), std::u16string(buffer));
    EXPECT_EQ(0, LoadString(TestModule(), 999, buffer, 64));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(0, LoadString(reinterpret_cast<HINSTANCE>(0x1), 605, buffer, 64));  // another module's table
}

TEST_F(StringResources, PointerFormAndAnsiForm)
{
    LPCWSTR text = nullptr;
    ASSERT_EQ(14, LoadStringW(TestModule(), 606, reinterpret_cast<LPWSTR>(&text), 0));
    EXPECT_EQ(u"Temperature °C", std::u16string_view(text, 14));
    char ansi[32];
    ASSERT_EQ(14, LoadStringA(nullptr, 606, ansi, sizeof ansi));
    EXPECT_STREQ("Temperature \xB0" "C", ansi);
}

}  // namespace
