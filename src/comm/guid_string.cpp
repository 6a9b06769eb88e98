#include "comm/guid_string.h"

namespace k7140 {

HRESULT GuidToString(REFGUID guid, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    RPC_WSTR lower = nullptr;
    if (UuidToString(&guid, &lower) != RPC_S_OK)
        return E_OUTOFMEMORY;
    OLECHAR upper[kGuidTextLength];
    for (UINT i = 0; i < kGuidTextLength; ++i) {
        const OLECHAR c = lower[i];
        upper[i] = c >= u'a' && c <= u'f' ? static_cast<OLECHAR>(c - u'a' + u'A') : c;
    }
    RpcStringFree(&lower);
    BSTR result = SysAllocStringLen(upper, kGuidTextLength);
    if (result == nullptr)
        return E_OUTOFMEMORY;
    *text = result;
    return S_OK;
}

HRESULT CreateGuidString(BSTR* text, UuidGenerator generate)
{
    if (text == nullptr)
        return E_POINTER;
    UUID uuid{};
    const RPC_STATUS status = generate(&uuid);
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY)
        return E_FAIL;
    return GuidToString(uuid, text);
}

}  // namespace k7140
