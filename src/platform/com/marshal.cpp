#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/com/com_boundary.h"
#include "platform/com/marshal_internal.h"
#include "platform/com/marshal_proxy.h"
#include "platform/system/kernel.h"

namespace com_apartment {
namespace {

// Asked of any interface pointer to learn whether it is a proxy: only proxy managers answer.
constexpr IID kProxyManagerIid = MakeGuid("{6B1E1C2A-9F0D-4C55-9C1B-7D3A52E0A1F4}");

std::mutex& RegistryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<IID, ProxyFactory>& Registry()
{
    static auto* registry = new std::unordered_map<IID, ProxyFactory>;
    return *registry;
}

ProxyFactory FindFactory(REFIID iid)
{
    std::lock_guard guard(RegistryLock());
    const auto it = Registry().find(iid);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace

HRESULT Stub::Interface(REFIID iid, IUnknown** out)
{
    *out = nullptr;
    if (identity_ == nullptr)
        return RPC_E_DISCONNECTED;
    if (iid == IID_IUnknown) {
        *out = identity_.Get();
        return S_OK;
    }
    auto it = interfaces_.find(iid);
    if (it == interfaces_.end()) {
        ComPtr<IUnknown> found;
        const HRESULT hr = identity_->QueryInterface(iid, reinterpret_cast<void**>(found.GetAddressOf()));
        if (FAILED(hr))
            return hr;
        it = interfaces_.emplace(iid, std::move(found)).first;
    }
    *out = it->second.Get();
    return S_OK;
}

HRESULT Stub::AddRemoteRef()
{
    if (identity_ == nullptr)
        return RPC_E_DISCONNECTED;
    identity_->AddRef();
    ++remoteRefs_;
    return S_OK;
}

HRESULT Stub::ReleaseRemoteRef()
{
    if (identity_ == nullptr || remoteRefs_ == 0)
        return RPC_E_DISCONNECTED;
    --remoteRefs_;
    identity_->Release();
    return S_OK;
}

void Stub::Disconnect()
{
    // Moved out first: releasing the object may run code that marshals again.
    auto interfaces = std::move(interfaces_);
    ComPtr<IUnknown> identity = std::move(identity_);
    const ULONG remote = std::exchange(remoteRefs_, 0);
    interfaces.clear();
    for (ULONG i = 0; i < remote; ++i)
        identity->Release();
    identity.Reset();
}

void DisconnectAll(Apartment& apartment)
{
    std::map<IUnknown*, std::shared_ptr<Stub>> exported;
    {
        std::lock_guard guard(platform_kernel::Lock());
        exported.swap(apartment.exported);
        for (auto& [identity, stub] : exported)
            stub->connected = false;
    }
    for (auto& [identity, stub] : exported)
        stub->Disconnect();
}

}  // namespace com_apartment

using com_apartment::Apartment;
using com_apartment::CallIn;
using com_apartment::PostIn;
using com_apartment::Stub;

class ProxyManager final : public IUnknown {
public:
    ProxyManager(std::shared_ptr<Stub> stub, std::shared_ptr<Apartment> home)
        : stub_(std::move(stub)), home_(std::move(home))
    {
    }

    const std::shared_ptr<Stub>& GetStub() const { return stub_; }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (out == nullptr)
                    return E_POINTER;
                *out = nullptr;
                if (iid == IID_IUnknown || iid == com_apartment::kProxyManagerIid) {
                    AddRef();
                    *out = static_cast<IUnknown*>(this);
                    return S_OK;
                }
                auto it = proxies_.find(iid);
                if (it == proxies_.end()) {
                    const ProxyFactory factory = com_apartment::FindFactory(iid);
                    if (factory == nullptr)
                        return E_NOINTERFACE;
                    const HRESULT hr = Invoke(iid, [](IUnknown*) { return S_OK; });
                    if (FAILED(hr))
                        return hr;
                    std::unique_ptr<InterfaceProxyBase> proxy(factory(this));
                    it = proxies_.emplace(iid, std::move(proxy)).first;
                }
                AddRef();
                *out = it->second->Unknown();
                return S_OK;
            },
            out);
    }

    // The object's own count moves with the proxy's, on the object's thread. Neither waits
    // for the owner: a count needs no answer, and a proxy let go of while its owner is busy
    // (a worker that did not stop) must not hang the thread that lets it go.
    ULONG AddRef() override
    {
        const ULONG refs = ++refs_;
        ForwardCount(true);
        return refs;
    }
    ULONG Release() override
    {
        ForwardCount(false);
        const ULONG refs = --refs_;
        if (refs == 0)
            delete this;
        return refs;
    }

    HRESULT Invoke(REFIID iid, const std::function<HRESULT(IUnknown*)>& call)
    {
        return CallIn(stub_->Owner(), [&]() -> HRESULT {
            IUnknown* target = nullptr;
            const HRESULT hr = stub_->Interface(iid, &target);
            return FAILED(hr) ? hr : call(target);
        });
    }

private:
    ~ProxyManager()
    {
        proxies_.clear();
        {
            std::lock_guard guard(platform_kernel::Lock());
            home_->imported.erase(stub_.get());
        }
        com_apartment::ReleaseExport(stub_);
    }

    // AddRef and Release cannot fail, and Release runs in destructors: a count that cannot be
    // handed on for want of memory is dropped. The stub's own reference keeps the object while
    // it is connected, its remote count never goes below zero, and its disconnect lets go of
    // what that count holds, so the object's count still comes out even.
    void ForwardCount(bool up)
    {
        try {
            PostIn(stub_->Owner(),
                   [stub = stub_, up]() { return up ? stub->AddRemoteRef() : stub->ReleaseRemoteRef(); });
        } catch (const std::bad_alloc&) {
        }
    }

    std::atomic<ULONG> refs_{0};
    std::shared_ptr<Stub> stub_;
    std::shared_ptr<Apartment> home_;
    std::unordered_map<IID, std::unique_ptr<InterfaceProxyBase>> proxies_;
};

namespace com_apartment {

HRESULT Export(IUnknown* object, std::shared_ptr<Stub>* out)
{
    const auto apartment = Current();
    if (apartment == nullptr)
        return CO_E_NOTINITIALIZED;
    if (object == nullptr)
        return E_INVALIDARG;
    ComPtr<IUnknown> manager;
    if (SUCCEEDED(object->QueryInterface(kProxyManagerIid, reinterpret_cast<void**>(manager.GetAddressOf())))) {
        // A proxy passes on the object it stands for.
        const auto& stub = static_cast<ProxyManager*>(manager.Get())->GetStub();
        std::lock_guard guard(platform_kernel::Lock());
        if (!stub->connected)
            return RPC_E_DISCONNECTED;
        ++stub->marshalRefs;
        *out = stub;
        return S_OK;
    }
    ComPtr<IUnknown> identity;
    const HRESULT hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    std::lock_guard guard(platform_kernel::Lock());
    const auto [entry, inserted] = apartment->exported.try_emplace(identity.Get());
    if (inserted) {
        try {
            entry->second = std::make_shared<Stub>(apartment, identity);
        } catch (const std::bad_alloc&) {
            apartment->exported.erase(entry);  // no stub is listed that was never made
            throw;
        }
    }
    auto& stub = entry->second;
    ++stub->marshalRefs;
    *out = stub;
    return S_OK;
}

void ReleaseExport(const std::shared_ptr<Stub>& stub)
{
    {
        std::lock_guard guard(platform_kernel::Lock());
        if (--stub->marshalRefs != 0 || !stub->connected)
            return;
    }
    auto release = [stub]() -> HRESULT {
        {
            std::lock_guard guard(platform_kernel::Lock());
            if (stub->marshalRefs != 0 || !stub->connected)
                return S_OK;  // marshalled again meanwhile, or the apartment closed
            stub->connected = false;
            stub->Owner()->exported.erase(stub->Identity());
        }
        stub->Disconnect();
        return S_OK;
    };
    // Runs in destructors (a proxy's, a stream's): where memory ran out, the object stays
    // exported until it is marshalled and given back again, or its apartment closes.
    try {
        PostIn(stub->Owner(), release);
    } catch (const std::bad_alloc&) {
    }
}

HRESULT Import(const std::shared_ptr<Stub>& stub, REFIID iid, void** out)
{
    *out = nullptr;
    const auto apartment = Current();
    if (apartment == nullptr) {
        ReleaseExport(stub);
        return CO_E_NOTINITIALIZED;
    }
    if (stub->Owner() == apartment) {
        IUnknown* object = nullptr;
        const HRESULT hr = stub->Interface(iid, &object);
        if (SUCCEEDED(hr)) {
            object->AddRef();
            *out = object;
        }
        ReleaseExport(stub);
        return hr;
    }
    ProxyManager* manager = nullptr;
    bool fresh = false;
    try {
        std::lock_guard guard(platform_kernel::Lock());
        const auto [slot, inserted] = apartment->imported.try_emplace(stub.get(), nullptr);
        if (inserted) {
            try {
                slot->second = new ProxyManager(stub, apartment);  // takes over the marshal reference
            } catch (const std::bad_alloc&) {
                apartment->imported.erase(slot);  // no manager is listed that was never made
                throw;
            }
            fresh = true;
        }
        manager = slot->second;
    } catch (const std::bad_alloc&) {
        ReleaseExport(stub);  // the marshal reference no manager took over
        return E_OUTOFMEMORY;
    }
    manager->AddRef();
    if (!fresh)
        ReleaseExport(stub);
    const HRESULT hr = manager->QueryInterface(iid, out);
    manager->Release();
    return hr;
}

}  // namespace com_apartment

void RegisterInterfaceProxy(REFIID iid, ProxyFactory factory)
{
    std::lock_guard guard(com_apartment::RegistryLock());
    com_apartment::Registry()[iid] = factory;
}

void UnregisterInterfaceProxy(REFIID iid, ProxyFactory factory)
{
    std::lock_guard guard(com_apartment::RegistryLock());
    auto& registry = com_apartment::Registry();
    const auto it = registry.find(iid);
    if (it != registry.end() && it->second == factory)
        registry.erase(it);
}

namespace proxy_detail {

HRESULT ManagerQueryInterface(ProxyManager* manager, REFIID iid, void** out)
{
    return manager->QueryInterface(iid, out);
}
ULONG ManagerAddRef(ProxyManager* manager) { return manager->AddRef(); }
ULONG ManagerRelease(ProxyManager* manager) { return manager->Release(); }
HRESULT ManagerInvoke(ProxyManager* manager, REFIID iid, const std::function<HRESULT(IUnknown*)>& call)
{
    return manager->Invoke(iid, call);
}
HRESULT ExportInterface(IUnknown* object, StubRef* out)
{
    return ComBoundary([&] { return com_apartment::Export(object, out); });
}
HRESULT ImportInterface(const StubRef& stub, REFIID iid, void** out) { return com_apartment::Import(stub, iid, out); }
void ReleaseExported(const StubRef& stub) { com_apartment::ReleaseExport(stub); }

}  // namespace proxy_detail

namespace {
// Interface pointers carried as VT_DISPATCH cross as IDispatch.
const ProxyRegistration<IDispatch, DualInterfaceProxy<IDispatch>> kDispatchProxy;
}  // namespace
