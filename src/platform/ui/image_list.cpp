#include <algorithm>
#include <utility>
#include <memory>
#include <mutex>
#include <set>

#include "platform/system/function_boundary.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/gdi.h"

struct IMAGELIST {
    int cx;
    int cy;
    UINT flags;
    int count;
    COLORREF mask;
};

namespace {

// The image lists alive, so that a stale or foreign handle is refused.
std::set<HIMAGELIST>& Lists()
{
    static auto* lists = new std::set<HIMAGELIST>;
    return *lists;
}
std::mutex& ListsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

bool Alive(HIMAGELIST list)
{
    std::lock_guard guard(ListsLock());
    return list != nullptr && Lists().count(list) != 0;
}

int AddBitmap(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    BITMAP bitmap{};
    if (!Alive(list) || GetObjectW(image, sizeof(bitmap), &bitmap) != sizeof(bitmap) || list->cx <= 0)
        return -1;
    const int added = std::max(1, bitmap.bmWidth / list->cx);
    const int first = list->count;
    list->count += added;
    if (mask != CLR_NONE)
        list->mask = mask;
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    return LastErrorBoundary<HIMAGELIST>(nullptr, [&]() -> HIMAGELIST {
        auto list = std::make_unique<IMAGELIST>(IMAGELIST{cx, cy, flags, 0, CLR_NONE});
        std::lock_guard guard(ListsLock());
        Lists().insert(list.get());
        return list.release();
    });
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    {
        std::lock_guard guard(ListsLock());
        if (list == nullptr || Lists().erase(list) == 0)
            return FALSE;
    }
    delete list;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) { return AddBitmap(list, image, CLR_NONE); }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) { return AddBitmap(list, image, mask); }

HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type,
                                UINT flags)
{
    if (type != IMAGE_BITMAP || cx <= 0)
        return nullptr;
    auto image = reinterpret_cast<HBITMAP>(LoadImageW(instance, name, type, 0, 0, flags));
    BITMAP bitmap{};
    if (image == nullptr || GetObjectW(image, sizeof(bitmap), &bitmap) != sizeof(bitmap)) {
        DeleteObject(image);
        return nullptr;
    }
    HIMAGELIST list = ImageList_Create(cx, bitmap.bmHeight, mask != CLR_NONE ? ILC_MASK : ILC_COLOR, 0, grow);
    if (list != nullptr)
        AddBitmap(list, image, mask);
    DeleteObject(image);
    return list;
}

int ImageList_GetImageCount(HIMAGELIST list) { return Alive(list) ? list->count : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!Alive(list) || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    if (!Alive(list))
        return FALSE;
    if (index == -1) {
        list->count = 0;
        return TRUE;
    }
    if (index < 0 || index >= list->count)
        return FALSE;
    --list->count;
    return TRUE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return Alive(list) ? list->mask : CLR_NONE; }
