// The debugger's output: here the process's standard error, one line per call.
#pragma once

#include "platform/com/wintypes.h"

void OutputDebugStringA(LPCSTR text);
