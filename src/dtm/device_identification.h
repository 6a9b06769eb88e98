// The check that the connected device is the one this DTM serves: the Physical Block's
// manufacturer id must be Norvel's and its device id must begin with "K71.40".
#pragma once

#include <span>
#include <string>

#include "platform/automation/variant.h"

namespace k7140 {

// The device text the DTM expects at the start of the device id, compared byte by byte.
inline constexpr char kExpectedDeviceText[] = "K71.40";
// The buffer the device id is copied into.
inline constexpr std::size_t kDeviceIdBufferSize = 256;

// The manufacturer id of a read record (VT_ARRAY|VT_UI1, most significant byte first as the
// device sends it): 00 2A reads 42. An empty record, or one longer than 4 bytes, has no id
// that fits (E_FAIL); another type is E_FAIL. E_POINTER for a null out.
HRESULT ParseManufacturerId(const VARIANT& bytes, ULONG* manufacturerId);

// Fills the buffer with 0 and copies the bytes of a one-dimensional byte array to its start.
// A value of another type is an empty byte string. E_INVALIDARG for an empty buffer, an array
// of more than one dimension, or more bytes than the buffer holds.
HRESULT CopyByteArray(const VARIANT& bytes, std::span<BYTE> buffer);

// The device id as the user reads it: the buffer's bytes up to the first 0 byte, or to the
// buffer's end when the id fills it, from the ANSI code page.
std::u16string DeviceIdText(std::span<const BYTE> buffer);

bool IsExpectedDevice(ULONG manufacturerId, std::span<const BYTE> deviceId);

}  // namespace k7140
