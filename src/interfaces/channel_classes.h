// The outside channel components the DTM creates by class id: the store that keeps its
// channel objects (and is the frame's channel collection), and the process channel class.
#pragma once

#include "platform/com/guid.h"

inline constexpr CLSID CLSID_ChannelStore = MakeGuid("{47B98F20-0F4F-11D6-8F3E-00105AD83182}");
inline constexpr CLSID CLSID_ProcessChannel = MakeGuid("{448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC}");

// What the DTM tells its channel objects (the code as VT_UI4).
inline constexpr ULONG kChannelNotifyLanguage = 9984;         // Notify, VT_I4 language id
inline constexpr ULONG kChannelExecuteOnline = 9987;          // Execute, VT_EMPTY: the device is connected
inline constexpr ULONG kChannelExecuteCloseConnections = 9990;  // Execute, VT_UI4 event handle to set when closed
inline constexpr ULONG kChannelNotifyLoaded = 9992;           // Notify, VT_EMPTY: the data set was loaded
