// The parameter state flags: the per-parameter flag word, its writers that tell the open
// user interfaces, and the flags a user level gives.
#pragma once

#include "dataset/parameter_context.h"

namespace k7140 {

inline constexpr DWORD kFlagEditable = 0x01;         // the user may change the parameter
inline constexpr DWORD kFlagDiffersFromDevice = 0x02;  // to be downloaded
inline constexpr DWORD kFlagInvalid = 0x04;
inline constexpr DWORD kFlagNotAvailable = 0x08;     // exempt from the check
inline constexpr DWORD kFlagDeviceReadable = 0x10;
inline constexpr DWORD kFlagDeviceWritable = 0x20;
inline constexpr DWORD kFlagTransferRecord = 0x40;
inline constexpr DWORD kFlagChanged = 0x100;         // since the last change report
inline constexpr DWORD kFlagOnlineTransfer = 0x200;  // a result that must not enter the data set
inline constexpr DWORD kFlagGroupTitle = 0x80000000;

// Host notifications the data set sends to the open user interfaces.
inline constexpr ULONG kNotifyRefreshParameter = 9986;
inline constexpr ULONG kNotifyStateFlags = 9995;

// Builds the two-element VT_ARRAY|VT_VARIANT of a parameter notification (element 0 the
// id as VT_UI4, element 1 `value`) and broadcasts it with `code` (as `codeType`, VT_I4 or
// VT_UI4) through the DTM's IUserInterfaceServices. S_OK without that interface.
HRESULT BroadcastParameterNotification(IUnknown* dtm, ULONG code, VARTYPE codeType, ULONG id, const VARIANT& value);

// Replaces the whole flag word of a parameter and sends notification 9995 for it.
// E_INVALIDARG for kNoParameterId or an id that no record has (nothing is sent).
HRESULT SetParameterStateFlags(ParameterContext& context, ULONG id, DWORD flags);

// Clears 0x01 of every record whose required user level is above `userLevel`; the flag
// is never set here. No notification.
HRESULT ApplyUserLevelToStateFlags(DataSet& data, LONG userLevel);

}  // namespace k7140
