#include "platform/com/com_object.h"

HRESULT QueryInterfaceFromMap(void* object, std::span<const InterfaceMapEntry> map, REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (map.empty())
        return E_NOINTERFACE;
    const InterfaceMapEntry* found = nullptr;
    if (iid == IID_IUnknown) {
        found = &map.front();
    } else {
        for (const InterfaceMapEntry& entry : map) {
            if (*entry.iid == iid) {
                found = &entry;
                break;
            }
        }
    }
    if (found == nullptr)
        return E_NOINTERFACE;
    if (found->query != nullptr) {
        const HRESULT hr = found->query(object, out);
        if (FAILED(hr) || *out == nullptr) {
            *out = nullptr;
            return FAILED(hr) ? hr : E_NOINTERFACE;
        }
        return hr;
    }
    auto* unknown = static_cast<IUnknown*>(found->cast(object));
    unknown->AddRef();
    *out = unknown;
    return S_OK;
}
