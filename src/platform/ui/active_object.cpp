#include "platform/ui/active_object.h"

#include "platform/com/com_ptr.h"

namespace {

thread_local ComPtr<IOleInPlaceActiveObject>* t_active = nullptr;

// Created on first use and freed when the thread forgets its object, so that a thread's
// end releases nothing behind the COM runtime's back.
ComPtr<IOleInPlaceActiveObject>& Slot()
{
    if (t_active == nullptr)
        t_active = new ComPtr<IOleInPlaceActiveObject>();
    return *t_active;
}

}  // namespace

void SetThreadActiveObject(IOleInPlaceActiveObject* activeObject)
{
    if (activeObject == nullptr && t_active == nullptr)
        return;
    Slot() = activeObject;
    if (activeObject == nullptr) {
        delete t_active;
        t_active = nullptr;
    }
}

IOleInPlaceActiveObject* GetThreadActiveObject()
{
    if (t_active == nullptr || !*t_active)
        return nullptr;
    IOleInPlaceActiveObject* object = t_active->Get();
    object->AddRef();
    return object;
}

bool TranslateThreadActiveObjectAccelerator(MSG* msg)
{
    constexpr UINT kKeyFirst = 0x0100;
    constexpr UINT kKeyLast = 0x0108;
    if (msg == nullptr || msg->message < kKeyFirst || msg->message > kKeyLast)
        return false;
    ComPtr<IOleInPlaceActiveObject> active;
    active.Attach(GetThreadActiveObject());
    return active && active->TranslateAccelerator(msg) == S_OK;
}
