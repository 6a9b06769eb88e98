// The worker's calls into the DTM and the frame, made across their apartments' proxies. A
// proxy's call, or the proxy itself, that could not be made for want of the worker's memory
// answers E_OUTOFMEMORY; a job that went on without it would leave what it began (a transfer
// marked running, the DTM connecting or going offline, a device check) for good. Such a call is
// made once more; the job takes its failure path only when that fails too.
#pragma once

#include "platform/com/com_ptr.h"

namespace k7140 {

// The object's Interface, asked for once more where the first answer was E_OUTOFMEMORY; null
// when the object has none or memory ran out twice. `answer` (optional) gets the last answer.
template <class Interface>
ComPtr<Interface> AskOnceMoreFor(IUnknown* object, HRESULT* answer = nullptr)
{
    ComPtr<Interface> result;
    HRESULT hr = E_NOINTERFACE;
    for (int attempt = 0; object != nullptr && attempt < 2; ++attempt) {
        result.Reset();
        hr = object->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
        if (hr != E_OUTOFMEMORY)
            break;
    }
    if (FAILED(hr))
        result.Reset();
    if (answer != nullptr)
        *answer = hr;
    return result;
}

// A call whose repetition changes nothing it did (a read, setting a value), made once more
// where the first answered E_OUTOFMEMORY.
template <class Call>
HRESULT OnceMoreAfterMemoryFailure(Call call)
{
    const HRESULT hr = call();
    return hr == E_OUTOFMEMORY ? call() : hr;
}

}  // namespace k7140
