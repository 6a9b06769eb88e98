// GDI: system colours, brushes, fonts and their metrics, bitmaps and image lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/commctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

TEST(UiGdi, SystemColoursAndBrushes)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(99), 0u);
    HBRUSH system = GetSysColorBrush(COLOR_HIGHLIGHT);
    LOGBRUSH brush{};
    ASSERT_EQ(GetObjectW(system, sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(DeleteObject(system));  // a system brush stays
    EXPECT_EQ(GetObjectW(system, sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
    HBRUSH own = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(own));
    EXPECT_EQ(GetObjectW(own, sizeof(brush), &brush), 0);
}

TEST(UiGdi, FontMetricsAndDeviceCaps)
{
    HFONT font = CreateFontW(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);  // the system font of a new context
    HGDIOBJ old = SelectObject(dc, font);
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 13);
    SelectObject(dc, old);
    EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
    DeleteObject(font);
}

std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A bitmap file's header, as LoadImage reads it.
std::vector<unsigned char> BitmapFile(int width, int height, int bits, std::size_t keep = 54)
{
    std::vector<unsigned char> bytes(54, 0);
    auto put = [&](std::size_t at, long long value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    bytes.resize(keep);
    return bytes;
}

TEST(UiGdi, BitmapsFromFilesTakeTheirSizeFromTheHeaderAndRefuseBadOnes)
{
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool loads;
        LONG width;
        LONG height;
    } rows[] = {
        {"good.bmp", BitmapFile(96, 32, 24), true, 96, 32},
        {"topdown.bmp", BitmapFile(10, -20, 8), true, 10, 20},
        {"short.bmp", BitmapFile(96, 32, 24, 20), false, 0, 0},
        {"zero.bmp", BitmapFile(0, 32, 24), false, 0, 0},
        {"huge.bmp", BitmapFile(0x7FFFFFFF, 32, 24), false, 0, 0},
        {"depth.bmp", BitmapFile(8, 8, 7), false, 0, 0},
        {"notbmp.bmp", std::vector<unsigned char>(54, 'x'), false, 0, 0},
    };
    for (const auto& row : rows) {
        const std::string path = WriteFile(row.name, row.bytes);
        const std::u16string wide(path.begin(), path.end());
        auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        EXPECT_EQ(bitmap != nullptr, row.loads) << row.name;
        if (bitmap != nullptr) {
            BITMAP description{};
            ASSERT_EQ(GetObjectW(bitmap, sizeof(description), &description), static_cast<int>(sizeof(description)));
            EXPECT_EQ(description.bmWidth, row.width);
            EXPECT_EQ(description.bmHeight, row.height);
            DeleteObject(bitmap);
        }
        std::remove(path.c_str());
    }
    EXPECT_EQ(LoadImageW(nullptr, u"/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

// A module's bitmap resource becomes an image list of as many images as it is wide.
TEST(UiGdi, ImageListsFromTheModulesBitmaps)
{
    static const std::vector<unsigned char> header = [] {
        auto file = BitmapFile(96, 32, 24);
        return std::vector<unsigned char>(file.begin() + 14, file.end());
    }();
    static const BitmapResourceEntry table[] = {{227, header}};
    auto* module = reinterpret_cast<HINSTANCE>(0x7227);
    RegisterBitmapTable(module, table);
    HIMAGELIST list = ImageList_LoadImageW(module, MAKEINTRESOURCEW(227), 32, 0, RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    EXPECT_EQ(ImageList_GetBkColor(list), RGB(255, 0, 255));
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_LoadImageW(module, u"#228", 32, 0, CLR_NONE, IMAGE_BITMAP, 0), nullptr);
    HBITMAP bitmap = LoadBitmapW(module, u"#227");
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
    UnregisterBitmapTable(module);
}

}  // namespace
