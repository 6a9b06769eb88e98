#include "platform/com/rpc_uuid.h"

#include <cstdlib>

namespace {

constexpr int kUuidChars = 36;  // "8-4-4-4-12" without braces

}  // namespace

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (uuid == nullptr)
        return RPC_S_INVALID_ARG;
    return SUCCEEDED(CoCreateGuid(uuid)) ? RPC_S_OK : RPC_S_UUID_NO_ADDRESS;
}

RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text)
{
    if (uuid == nullptr || text == nullptr)
        return RPC_S_INVALID_ARG;
    *text = nullptr;
    OLECHAR braced[kUuidChars + 3];
    StringFromGUID2(*uuid, braced, kUuidChars + 3);
    auto* out = static_cast<RPC_WSTR>(std::malloc((kUuidChars + 1) * sizeof(OLECHAR)));
    if (out == nullptr)
        return RPC_S_OUT_OF_MEMORY;
    for (int i = 0; i < kUuidChars; ++i) {
        const OLECHAR c = braced[i + 1];
        out[i] = c >= u'A' && c <= u'F' ? static_cast<OLECHAR>(c - u'A' + u'a') : c;
    }
    out[kUuidChars] = 0;
    *text = out;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* text)
{
    if (text == nullptr)
        return RPC_S_INVALID_ARG;
    std::free(*text);
    *text = nullptr;
    return RPC_S_OK;
}
