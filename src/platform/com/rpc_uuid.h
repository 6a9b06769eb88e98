// The RPC runtime's UUID functions: a new UUID, and its text of 36 lower-case hexadecimal
// digits and hyphens without braces, allocated by the runtime and freed with RpcStringFree.
#pragma once

#include "platform/com/guid.h"

using UUID = GUID;
using RPC_STATUS = LONG;
using RPC_WSTR = OLECHAR*;

inline constexpr RPC_STATUS RPC_S_OK = 0;
inline constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
inline constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;
// A UUID unique only on this computer: still a success for the callers that accept it.
inline constexpr RPC_STATUS RPC_S_UUID_LOCAL_ONLY = 1824;
inline constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;

// A new random UUID: RPC_S_OK, or RPC_S_INVALID_ARG for a null argument.
RPC_STATUS UuidCreate(UUID* uuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case; free it with RpcStringFree.
RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text);
inline RPC_STATUS UuidToString(const UUID* uuid, RPC_WSTR* text) { return UuidToStringW(uuid, text); }
// Frees a text of the runtime and sets *text to null.
RPC_STATUS RpcStringFreeW(RPC_WSTR* text);
inline RPC_STATUS RpcStringFree(RPC_WSTR* text) { return RpcStringFreeW(text); }
