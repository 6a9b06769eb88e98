// The DTM's worker: numbered events with one VARIANT argument, its message loop and its
// cyclic-read timer.
#pragma once

#include "platform/automation/dispatch.h"

struct IWorkerThread : IDispatch {
    static constexpr IID kIid = MakeGuid("{AA18E16F-74E8-4E04-8881-4D03C4934931}");
    // Carries the event out at once, refuses it, or queues it for the worker's loop.
    // result is left untouched.
    virtual HRESULT Execute(VARIANT code, VARIANT data, VARIANT* result) = 0;
    // The worker's message loop; returns at WM_QUIT.
    virtual HRESULT Run() = 0;
    // The period of the cyclic-read tick in ms; 0 stops it.
    virtual HRESULT SetTimer(VARIANT period) = 0;
};
inline constexpr const IID& IID_IWorkerThread = IWorkerThread::kIid;
