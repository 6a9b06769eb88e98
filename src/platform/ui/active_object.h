// The object a frame has made active in place (IOleInPlaceFrame::SetActiveObject) on the
// calling thread: a frame's message loop offers it every key before translating the key.
#pragma once

#include "platform/ui/ole_control.h"

// Keeps a reference to the object (null forgets it).
void SetThreadActiveObject(IOleInPlaceActiveObject* activeObject);
// The active object, with a reference added; null when there is none.
IOleInPlaceActiveObject* GetThreadActiveObject();
// Offers a keyboard message to the active object's TranslateAccelerator; true when it took
// the message (S_OK), which the loop then neither translates nor dispatches.
bool TranslateThreadActiveObjectAccelerator(MSG* msg);
