// Inside the COM runtime: how an interface pointer leaves its apartment and arrives in
// another one.
//
// Exporting an object makes (or finds) its stub in the owner's apartment and takes one
// "marshal reference" on it; importing consumes that reference: in the owner's apartment it
// yields the object itself, anywhere else the apartment's proxy manager for the stub. The stub
// holds the object until its last marshal reference goes or the owner's apartment closes.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/com/apartment_internal.h"

namespace com_apartment {

class Stub {
public:
    Stub(std::shared_ptr<Apartment> owner, ComPtr<IUnknown> identity)
        : owner_(std::move(owner)), identity_(std::move(identity))
    {
    }
    const std::shared_ptr<Apartment>& Owner() const { return owner_; }

    // On the owner's thread: the object's interface iid (kept for the stub's life, not
    // AddRef'ed for the caller). RPC_E_DISCONNECTED once disconnected.
    HRESULT Interface(REFIID iid, IUnknown** out);
    IUnknown* Identity() const { return identity_.Get(); }
    // On the owner's thread: AddRef and Release that proxies pass on; the stub counts them
    // so that disconnecting gives back what a proxy still holds.
    HRESULT AddRemoteRef();
    HRESULT ReleaseRemoteRef();
    // On the owner's thread: lets the object go.
    void Disconnect();

    // Under the kernel lock.
    ULONG marshalRefs = 0;
    bool connected = true;

private:
    std::shared_ptr<Apartment> owner_;
    ComPtr<IUnknown> identity_;
    ULONG remoteRefs_ = 0;
    std::unordered_map<IID, ComPtr<IUnknown>> interfaces_;
};

// On the object's thread: a marshal reference to `object` (a proxy yields its own stub).
HRESULT Export(IUnknown* object, std::shared_ptr<Stub>* out);
// In the calling thread's apartment: the interface iid of the exported object; consumes the
// marshal reference whatever the outcome.
HRESULT Import(const std::shared_ptr<Stub>& stub, REFIID iid, void** out);
// Gives a marshal reference back without importing it.
void ReleaseExport(const std::shared_ptr<Stub>& stub);

// Closing an apartment: every stub lets its object go.
void DisconnectAll(Apartment& apartment);

}  // namespace com_apartment
