#include "platform/ui/gdi.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/window.h"

namespace {

// The classic standard scheme.
constexpr std::array<COLORREF, 31> kSystemColors = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(180, 180, 180),  // (unused)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

struct DcState {
    HWND window = nullptr;
    bool memory = false;
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int backMode = OPAQUE;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ pen = nullptr;
};

struct GdiObject {
    DWORD type = 0;
    bool permanent = false;  // stock and system objects
    LOGBRUSH brush{};
    LOGFONTW font{};
    BITMAP bitmap{};
    DcState dc{};
};

struct GdiTable {
    std::mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::uintptr_t next = 0x10000;
    std::array<HGDIOBJ, 20> stock{};
    std::array<HBRUSH, kSystemColors.size()> systemBrushes{};
    std::map<HINSTANCE, std::span<const BitmapResourceEntry>> bitmapTables;
};

GdiTable& Table()
{
    static auto* table = new GdiTable;
    return *table;
}

HGDIOBJ InsertLocked(GdiTable& table, std::unique_ptr<GdiObject> object)
{
    const std::uintptr_t id = table.next;
    table.next += 4;
    table.objects.emplace(id, std::move(object));
    return reinterpret_cast<HGDIOBJ>(id);
}

GdiObject* FindLocked(GdiTable& table, const void* handle)
{
    const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it != table.objects.end() ? it->second.get() : nullptr;
}

GdiObject* FindDcLocked(GdiTable& table, HDC dc)
{
    GdiObject* object = FindLocked(table, dc);
    return object != nullptr && (object->type == OBJ_DC || object->type == OBJ_MEMDC) ? object : nullptr;
}

LOGFONTW MakeFont(LONG height, LONG weight, const char16_t* face)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::u16string_view name(face);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), font.lfFaceName);
    return font;
}

std::unique_ptr<GdiObject> MakeStock(int index)
{
    auto object = std::make_unique<GdiObject>();
    object->permanent = true;
    switch (index) {
    case WHITE_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_SOLID, RGB(255, 255, 255), 0}; break;
    case LTGRAY_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_SOLID, RGB(192, 192, 192), 0}; break;
    case GRAY_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_SOLID, RGB(128, 128, 128), 0}; break;
    case DKGRAY_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_SOLID, RGB(64, 64, 64), 0}; break;
    case BLACK_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_SOLID, RGB(0, 0, 0), 0}; break;
    case NULL_BRUSH: object->type = OBJ_BRUSH; object->brush = {BS_NULL, 0, 0}; break;
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: object->type = OBJ_PEN; break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: object->type = OBJ_FONT; object->font = MakeFont(16, FW_NORMAL, u"Courier"); break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: object->type = OBJ_FONT; object->font = MakeFont(-11, FW_NORMAL, u"MS Shell Dlg"); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: object->type = OBJ_FONT; object->font = MakeFont(16, FW_BOLD, u"System"); break;
    default: return nullptr;
    }
    return object;
}

HGDIOBJ StockLocked(GdiTable& table, int index)
{
    if (index < 0 || index >= static_cast<int>(table.stock.size()))
        return nullptr;
    if (table.stock[index] == nullptr) {
        auto object = MakeStock(index);
        if (object == nullptr)
            return nullptr;
        table.stock[index] = InsertLocked(table, std::move(object));
    }
    return table.stock[index];
}

HDC NewDc(HWND window, bool memory)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    auto object = std::make_unique<GdiObject>();
    object->type = memory ? OBJ_MEMDC : OBJ_DC;
    object->dc.window = window;
    object->dc.memory = memory;
    object->dc.font = StockLocked(table, SYSTEM_FONT);
    object->dc.brush = StockLocked(table, WHITE_BRUSH);
    object->dc.pen = StockLocked(table, BLACK_PEN);
    return reinterpret_cast<HDC>(InsertLocked(table, std::move(object)));
}

// The text height of a font: a negative height is the character height, to which the
// internal leading is added (-11 gives 13, as "MS Sans Serif" 8 point does).
TEXTMETRICW MetricsOf(const LOGFONTW& font)
{
    TEXTMETRICW metrics{};
    LONG height = font.lfHeight;
    if (height == 0)
        height = 16;
    if (height < 0) {
        const LONG character = -height;
        height = character + (character * 2 + 5) / 11;
    }
    metrics.tmHeight = height;
    metrics.tmInternalLeading = height - (font.lfHeight < 0 ? -font.lfHeight : height * 11 / 13);
    metrics.tmAscent = height * 10 / 13;
    metrics.tmDescent = height - metrics.tmAscent;
    metrics.tmAveCharWidth = font.lfWidth != 0 ? font.lfWidth : (height * 5 + 6) / 13;
    metrics.tmMaxCharWidth = metrics.tmAveCharWidth * 2;
    metrics.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    metrics.tmDigitizedAspectX = 96;
    metrics.tmDigitizedAspectY = 96;
    metrics.tmFirstChar = 0x20;
    metrics.tmLastChar = 0xFF;
    metrics.tmDefaultChar = 0x80;
    metrics.tmBreakChar = 0x20;
    metrics.tmItalic = font.lfItalic;
    metrics.tmUnderlined = font.lfUnderline;
    metrics.tmStruckOut = font.lfStrikeOut;
    metrics.tmPitchAndFamily = font.lfPitchAndFamily;
    metrics.tmCharSet = font.lfCharSet;
    return metrics;
}

#pragma pack(push, 1)
struct BitmapFileHeader {
    WORD type;
    DWORD size;
    WORD reserved1;
    WORD reserved2;
    DWORD bitsOffset;
};
#pragma pack(pop)

constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

template <class T>
T ReadLittle(const BYTE* at)
{
    T value{};
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (static_cast<T>(at[i]) << (8 * i)));
    return value;
}

// Width, height and depth from a packed DIB's header; false for a short or malformed one.
bool ReadDibHeader(std::span<const BYTE> dib, BITMAP* bitmap)
{
    if (dib.size() < 4)
        return false;
    const DWORD headerSize = ReadLittle<DWORD>(dib.data());
    LONG width = 0, height = 0;
    WORD planes = 0, bits = 0;
    if (headerSize == kCoreHeaderSize && dib.size() >= kCoreHeaderSize) {
        width = ReadLittle<WORD>(dib.data() + 4);
        height = ReadLittle<WORD>(dib.data() + 6);
        planes = ReadLittle<WORD>(dib.data() + 8);
        bits = ReadLittle<WORD>(dib.data() + 10);
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 1024 && dib.size() >= kInfoHeaderSize) {
        width = static_cast<LONG>(ReadLittle<DWORD>(dib.data() + 4));
        height = static_cast<LONG>(ReadLittle<DWORD>(dib.data() + 8));
        planes = ReadLittle<WORD>(dib.data() + 12);
        bits = ReadLittle<WORD>(dib.data() + 14);
        if (height < 0 && height != INT32_MIN)
            height = -height;  // a top-down bitmap
    } else {
        return false;
    }
    constexpr LONG kLargest = 0x8000;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest || planes != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    *bitmap = BITMAP{0, width, height, ((width * bits + 31) / 32) * 4, planes, bits, nullptr};
    return true;
}

HBITMAP InsertBitmap(const BITMAP& description)
{
    auto object = std::make_unique<GdiObject>();
    object->type = OBJ_BITMAP;
    object->bitmap = description;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    return reinterpret_cast<HBITMAP>(InsertLocked(table, std::move(object)));
}

HBITMAP LoadBitmapFile(const std::u16string& path)
{
    std::string file = WideToUtf8(path);
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    std::array<BYTE, sizeof(BitmapFileHeader) + kInfoHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < sizeof(BitmapFileHeader) + kCoreHeaderSize || header[0] != 'B' || header[1] != 'M')
        return nullptr;
    BITMAP description{};
    if (!ReadDibHeader(std::span<const BYTE>(header).subspan(sizeof(BitmapFileHeader), got - sizeof(BitmapFileHeader)),
                       &description))
        return nullptr;
    return InsertBitmap(description);
}

// A resource id from a name: MAKEINTRESOURCE or "#123".
bool ResourceId(LPCWSTR name, UINT* id)
{
    if (name == nullptr)
        return false;
    if (IS_INTRESOURCE(name)) {
        *id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    std::u16string_view text(name);
    if (text.size() < 2 || text.size() > 6 || text[0] != u'#')
        return false;
    UINT value = 0;
    for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    *id = value;
    return value <= 0xFFFF;
}

HBITMAP LoadBitmapResource(HINSTANCE instance, LPCWSTR name)
{
    UINT id = 0;
    if (!ResourceId(name, &id))
        return nullptr;
    std::span<const BYTE> dib;
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        for (const auto& [module, entries] : table.bitmapTables) {
            if (instance != nullptr && module != instance)
                continue;
            for (const BitmapResourceEntry& entry : entries)
                if (entry.id == id && dib.empty())
                    dib = entry.dib;
        }
    }
    BITMAP description{};
    return ReadDibHeader(dib, &description) ? InsertBitmap(description) : nullptr;
}

}  // namespace

DWORD GetSysColor(int index)
{
    return index >= 0 && index < static_cast<int>(kSystemColors.size()) ? kSystemColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    return LastErrorBoundary<HBRUSH>(nullptr, [&]() -> HBRUSH {
        if (index < 0 || index >= static_cast<int>(kSystemColors.size()))
            return nullptr;
        auto& table = Table();
        std::lock_guard guard(table.lock);
        if (table.systemBrushes[index] == nullptr) {
            auto object = std::make_unique<GdiObject>();
            object->type = OBJ_BRUSH;
            object->permanent = true;
            object->brush = {BS_SOLID, kSystemColors[index], 0};
            table.systemBrushes[index] = reinterpret_cast<HBRUSH>(InsertLocked(table, std::move(object)));
        }
        return table.systemBrushes[index];
    });
}

HGDIOBJ GetStockObject(int object)
{
    return LastErrorBoundary<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        return StockLocked(table, object);
    });
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    const LOGBRUSH brush{BS_SOLID, color & 0x00FFFFFF, 0};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    return LastErrorBoundary<HBRUSH>(nullptr, [&]() -> HBRUSH {
        if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
            return nullptr;
        auto object = std::make_unique<GdiObject>();
        object->type = OBJ_BRUSH;
        object->brush = *brush;
        auto& table = Table();
        std::lock_guard guard(table.lock);
        return reinterpret_cast<HBRUSH>(InsertLocked(table, std::move(object)));
    });
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    return LastErrorBoundary<HFONT>(nullptr, [&]() -> HFONT {
        if (font == nullptr)
            return nullptr;
        auto object = std::make_unique<GdiObject>();
        object->type = OBJ_FONT;
        object->font = *font;
        object->font.lfFaceName[LF_FACESIZE - 1] = 0;
        auto& table = Table();
        std::lock_guard guard(table.lock);
        return reinterpret_cast<HFONT>(InsertLocked(table, std::move(object)));
    });
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW font = MakeFont(height, weight, faceName != nullptr ? faceName : u"");
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    return CreateFontIndirectW(&font);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void*)
{
    return LastErrorBoundary<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32)
            return nullptr;
        const BITMAP description{0, width, height, ((width * static_cast<LONG>(bitsPerPixel) + 31) / 32) * 4,
                                 1, static_cast<WORD>(bitsPerPixel), nullptr};
        return InsertBitmap(description);
    });
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID out)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* object = FindLocked(table, handle);
    if (object == nullptr)
        return 0;
    auto copy = [&](const auto& value) {
        const int needed = static_cast<int>(sizeof(value));
        if (out == nullptr)
            return needed;
        if (size < needed)
            return 0;
        std::memcpy(out, &value, sizeof(value));
        return needed;
    };
    switch (object->type) {
    case OBJ_BRUSH: return copy(object->brush);
    case OBJ_FONT: return copy(object->font);
    case OBJ_BITMAP: return copy(object->bitmap);
    default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ handle)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* object = FindLocked(table, handle);
    return object != nullptr ? object->type : 0;
}

BOOL DeleteObject(HGDIOBJ handle)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end() || it->second->type == OBJ_DC || it->second->type == OBJ_MEMDC)
        return FALSE;
    if (!it->second->permanent)
        table.objects.erase(it);
    return TRUE;
}

HDC GetDC(HWND window)
{
    return LastErrorBoundary<HDC>(nullptr, [&]() -> HDC {
        if (window != nullptr && !IsWindow(window))
            return nullptr;
        return NewDc(window, false);
    });
}

int ReleaseDC(HWND, HDC dc)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* object = FindLocked(table, dc);
    if (object == nullptr || object->type != OBJ_DC)
        return 0;
    table.objects.erase(reinterpret_cast<std::uintptr_t>(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    return LastErrorBoundary<HDC>(nullptr, [] { return NewDc(nullptr, true); });
}

BOOL DeleteDC(HDC dc)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    if (FindDcLocked(table, dc) == nullptr)
        return FALSE;
    table.objects.erase(reinterpret_cast<std::uintptr_t>(dc));
    return TRUE;
}

HWND WindowFromDC(HDC dc)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* object = FindDcLocked(table, dc);
    return object != nullptr ? object->dc.window : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    GdiObject* context = FindDcLocked(table, dc);
    const GdiObject* object = FindLocked(table, handle);
    if (context == nullptr || object == nullptr)
        return nullptr;
    switch (object->type) {
    case OBJ_FONT: return std::exchange(context->dc.font, handle);
    case OBJ_BRUSH: return std::exchange(context->dc.brush, handle);
    case OBJ_PEN: return std::exchange(context->dc.pen, handle);
    case OBJ_BITMAP: return context->dc.memory ? std::exchange(context->dc.bitmap, handle) : nullptr;
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* context = FindDcLocked(table, dc);
    if (context == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_FONT: return context->dc.font;
    case OBJ_BRUSH: return context->dc.brush;
    case OBJ_PEN: return context->dc.pen;
    case OBJ_BITMAP: return context->dc.bitmap;
    default: return nullptr;
    }
}

namespace {
template <class Field>
COLORREF ExchangeColor(HDC dc, Field field, COLORREF color)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    GdiObject* context = FindDcLocked(table, dc);
    return context != nullptr ? std::exchange(context->dc.*field, color) : CLR_INVALID;
}
template <class Field>
COLORREF ReadColor(HDC dc, Field field)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* context = FindDcLocked(table, dc);
    return context != nullptr ? context->dc.*field : CLR_INVALID;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DcState::text, color); }
COLORREF GetTextColor(HDC dc) { return ReadColor(dc, &DcState::text); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DcState::back, color); }
COLORREF GetBkColor(HDC dc) { return ReadColor(dc, &DcState::back); }

int SetBkMode(HDC dc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    GdiObject* context = FindDcLocked(table, dc);
    return context != nullptr ? std::exchange(context->dc.backMode, mode) : 0;
}

int GetBkMode(HDC dc)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* context = FindDcLocked(table, dc);
    return context != nullptr ? context->dc.backMode : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        if (FindDcLocked(table, dc) == nullptr)
            return 0;
    }
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

BOOL GetFontMetrics(HFONT font, TEXTMETRICW* metrics)
{
    if (metrics == nullptr)
        return FALSE;
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const GdiObject* object = FindLocked(table, font);
    if (object == nullptr || object->type != OBJ_FONT)
        return FALSE;
    *metrics = MetricsOf(object->font);
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    if (metrics == nullptr)
        return FALSE;
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    return font != nullptr && GetFontMetrics(reinterpret_cast<HFONT>(font), metrics);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    TEXTMETRICW metrics{};
    if (size == nullptr || count < 0 || (text == nullptr && count > 0) || !GetTextMetricsW(dc, &metrics))
        return FALSE;
    *size = SIZE{count * metrics.tmAveCharWidth, metrics.tmHeight};
    return TRUE;
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags)
{
    return LastErrorBoundary<HANDLE>(nullptr, [&]() -> HANDLE {
        if (type != IMAGE_BITMAP || name == nullptr)
            return nullptr;
        if ((flags & LR_LOADFROMFILE) != 0)
            return IS_INTRESOURCE(name) ? nullptr : LoadBitmapFile(name);
        return LoadBitmapResource(instance, name);
    });
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LastErrorBoundary<HANDLE>(nullptr, [&]() -> HANDLE {
        if (name == nullptr || IS_INTRESOURCE(name))
            return LoadImageW(instance, reinterpret_cast<LPCWSTR>(name), type, cx, cy, flags);
        const std::u16string wide = AnsiToWide(name);
        return LoadImageW(instance, wide.c_str(), type, cx, cy, flags);
    });
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    return LastErrorBoundary<HBITMAP>(nullptr, [&] { return LoadBitmapResource(instance, name); });
}

void RegisterBitmapTable(HINSTANCE module, std::span<const BitmapResourceEntry> table)
{
    auto& gdi = Table();
    std::lock_guard guard(gdi.lock);
    gdi.bitmapTables[module] = table;
}

void UnregisterBitmapTable(HINSTANCE module)
{
    auto& gdi = Table();
    std::lock_guard guard(gdi.lock);
    gdi.bitmapTables.erase(module);
}
