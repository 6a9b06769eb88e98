// The system services in one include: handles, events and waits, threads, message queues.
#pragma once

#include "platform/system/handles.h"
#include "platform/system/messages.h"
#include "platform/system/sync.h"
#include "platform/system/threads.h"
