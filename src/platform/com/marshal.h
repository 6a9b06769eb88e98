// Handing an interface pointer to another thread's apartment.
#pragma once

#include "platform/com/unknown.h"

struct IStream;
using LPSTREAM = IStream*;

// Puts a reference to `object`'s interface iid into a new stream for another thread. The
// stream is meant for CoGetInterfaceAndReleaseStream only (it carries the reference, not
// bytes a reader could use); releasing it unread gives the reference back.
HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, LPSTREAM* stream);
// In the calling thread's apartment: the interface from the stream, a proxy when the object
// lives in another apartment and the object itself when it lives in this one. The stream is
// released in every case.
HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM stream, REFIID iid, void** out);
