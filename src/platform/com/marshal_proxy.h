// Proxies: how an interface is called from another apartment.
//
// One mechanism carries every call: an interface proxy turns each method into Forward(),
// which hands the arguments to the owner's thread, runs the method there while the caller
// waits (serving calls into its own apartment), and hands the results back. Interface
// pointers among the arguments (an I*, an I** out-argument, a VARIANT or VARIANT* holding
// VT_UNKNOWN or VT_DISPATCH) cross as proxies themselves. A proxy for an interface is a few
// lines:
//
//   class WidgetProxy : public InterfaceProxy<IWidget> {
//   public:
//       using InterfaceProxy::InterfaceProxy;
//       HRESULT Turn(LONG degrees, VARIANT* out) override { return Forward(&IWidget::Turn, degrees, out); }
//   };
//   const ProxyRegistration<IWidget, WidgetProxy> kWidgetProxy;  // or RegisterInterfaceProxy
//
// Dual interfaces derive their proxy from DualInterfaceProxy<I>.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

#include "platform/automation/dispatch.h"
#include "platform/automation/variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"

namespace com_apartment {
class Stub;
}

// The object behind every interface proxy of one imported object in one apartment.
class ProxyManager;

class InterfaceProxyBase {
public:
    virtual ~InterfaceProxyBase() = default;
    virtual IUnknown* Unknown() = 0;
};

using ProxyFactory = InterfaceProxyBase* (*)(ProxyManager* manager);

// Which proxy serves an interface; an interface without one does not cross apartments
// (E_NOINTERFACE), as an interface without a registered proxy does not.
void RegisterInterfaceProxy(REFIID iid, ProxyFactory factory);
// Removes the registration if it is still this factory's (a module that unloads).
void UnregisterInterfaceProxy(REFIID iid, ProxyFactory factory);

namespace proxy_detail {

using StubRef = std::shared_ptr<com_apartment::Stub>;

HRESULT ManagerQueryInterface(ProxyManager* manager, REFIID iid, void** out);
ULONG ManagerAddRef(ProxyManager* manager);
ULONG ManagerRelease(ProxyManager* manager);
// Runs call on the owner's thread with the object's interface iid.
HRESULT ManagerInvoke(ProxyManager* manager, REFIID iid, const std::function<HRESULT(IUnknown*)>& call);

HRESULT ExportInterface(IUnknown* object, StubRef* out);
HRESULT ImportInterface(const StubRef& stub, REFIID iid, void** out);
void ReleaseExported(const StubRef& stub);

inline bool CarriesInterface(const VARIANT& v)
{
    return (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal != nullptr;
}
inline const IID& VariantInterfaceId(const VARIANT& v) { return v.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown; }

// One argument on its way: Leave on the caller's thread, Arrive and Get and Return on the
// owner's thread, Back on the caller's thread again. The default passes the value as it is
// (numbers, texts, pointers to the caller's memory: the caller waits while it is used).
template <class T, class = void>
struct Argument {
    T value;
    explicit Argument(T v) : value(v) {}
    HRESULT Leave() { return S_OK; }
    HRESULT Arrive() { return S_OK; }
    T Get() { return value; }
    void Return() {}
    void Back() {}
};

// What every interface going in shares: exported on the caller's side, imported on the
// owner's; a reference that never arrived is given back.
struct Inbound {
    StubRef stub;
    bool unconsumed = false;
    HRESULT Leave(IUnknown* object)
    {
        if (object == nullptr)
            return S_OK;
        const HRESULT hr = ExportInterface(object, &stub);
        unconsumed = SUCCEEDED(hr);
        return hr;
    }
    HRESULT Arrive(REFIID iid, void** out)
    {
        if (stub == nullptr)
            return S_OK;
        unconsumed = false;
        return ImportInterface(stub, iid, out);
    }
    void Back()
    {
        if (unconsumed)
            ReleaseExported(stub);
    }
};

// What every interface coming out shares: the callee's reference is exported on the owner's
// side and imported on the caller's.
struct Outbound {
    StubRef stub;
    bool unconsumed = false;
    void TakeOver(IUnknown* object)
    {
        unconsumed = SUCCEEDED(ExportInterface(object, &stub));
        object->Release();
    }
    HRESULT Bring(REFIID iid, void** out) { return unconsumed ? ImportInterface(stub, iid, out) : S_FALSE; }
};

// An interface going in.
template <class I>
struct Argument<I*, std::enable_if_t<std::is_base_of_v<IUnknown, I>>> : Inbound {
    I* value;
    ComPtr<I> arrived;
    explicit Argument(I* v) : value(v) {}
    HRESULT Leave() { return Inbound::Leave(value); }
    HRESULT Arrive()
    {
        return Inbound::Arrive(uuidof<I>(), reinterpret_cast<void**>(arrived.ReleaseAndGetAddressOf()));
    }
    I* Get() { return arrived.Get(); }
    void Return() { arrived.Reset(); }
};

// An interface coming out.
template <class I>
struct Argument<I**, std::enable_if_t<std::is_base_of_v<IUnknown, I>>> : Outbound {
    I** value;
    explicit Argument(I** v) : value(v) {}
    HRESULT Leave()
    {
        if (value != nullptr)
            *value = nullptr;
        return S_OK;
    }
    HRESULT Arrive() { return S_OK; }
    I** Get() { return value; }
    void Return()
    {
        if (value == nullptr || *value == nullptr)
            return;
        TakeOver(*value);
        *value = nullptr;
    }
    void Back() { Bring(uuidof<I>(), reinterpret_cast<void**>(value)); }
};

// A VARIANT going in; an interface in it crosses as a proxy.
template <>
struct Argument<VARIANT> : Inbound {
    VARIANT value;
    VARIANT arrived{};
    explicit Argument(VARIANT v) : value(v) {}
    HRESULT Leave() { return CarriesInterface(value) ? Inbound::Leave(value.punkVal) : S_OK; }
    HRESULT Arrive()
    {
        arrived.vt = value.vt;
        return Inbound::Arrive(VariantInterfaceId(value), reinterpret_cast<void**>(&arrived.punkVal));
    }
    VARIANT Get() { return stub != nullptr ? arrived : value; }
    void Return()
    {
        if (arrived.punkVal != nullptr)
            arrived.punkVal->Release();
        arrived.punkVal = nullptr;
    }
};

// A VARIANT coming out; an interface in it comes back as a proxy.
template <>
struct Argument<VARIANT*> : Outbound {
    VARIANT* value;
    VARTYPE vt = VT_EMPTY;
    explicit Argument(VARIANT* v) : value(v) {}
    HRESULT Leave() { return S_OK; }
    HRESULT Arrive() { return S_OK; }
    VARIANT* Get() { return value; }
    void Return()
    {
        if (value == nullptr || !CarriesInterface(*value))
            return;
        vt = value->vt;
        TakeOver(value->punkVal);
        value->punkVal = nullptr;
        value->vt = VT_EMPTY;
    }
    void Back()
    {
        if (!unconsumed)
            return;
        VARIANT out{};
        out.vt = vt;
        if (SUCCEEDED(Bring(VariantInterfaceId(out), reinterpret_cast<void**>(&out.punkVal))))
            *value = out;
    }
};

}  // namespace proxy_detail

// Implementation is I itself, or a class that implements part of I and derives from it.
template <class I, class Implementation = I>
class InterfaceProxy : public Implementation, public InterfaceProxyBase {
public:
    explicit InterfaceProxy(ProxyManager* manager) : manager_(manager) {}
    InterfaceProxy(const InterfaceProxy&) = delete;
    InterfaceProxy& operator=(const InterfaceProxy&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return proxy_detail::ManagerQueryInterface(manager_, iid, out);
    }
    ULONG AddRef() override { return proxy_detail::ManagerAddRef(manager_); }
    ULONG Release() override { return proxy_detail::ManagerRelease(manager_); }
    IUnknown* Unknown() override { return static_cast<I*>(this); }

protected:
    // Runs method (of I or of an interface I derives from) on the owner's thread with the
    // arguments carried across.
    template <class Base, class... Params, class... Args>
    HRESULT Forward(HRESULT (Base::*method)(Params...), Args... args)
    {
        static_assert(std::is_base_of_v<Base, I>);
        return ComBoundary([&] { return ForwardCarried(method, args...); });
    }

private:
    template <class Base, class... Params, class... Args>
    HRESULT ForwardCarried(HRESULT (Base::*method)(Params...), Args... args)
    {
        std::tuple<proxy_detail::Argument<Params>...> carried{proxy_detail::Argument<Params>(args)...};
        HRESULT hr = std::apply(
            [](auto&... a) {
                HRESULT r = S_OK;
                ((r = FAILED(r) ? r : a.Leave()), ...);
                return r;
            },
            carried);
        if (SUCCEEDED(hr)) {
            hr = proxy_detail::ManagerInvoke(manager_, uuidof<I>(), [&](IUnknown* target) -> HRESULT {
                return std::apply(
                    [&](auto&... a) -> HRESULT {
                        HRESULT r = S_OK;
                        ((r = FAILED(r) ? r : a.Arrive()), ...);
                        if (SUCCEEDED(r))
                            r = (static_cast<Base*>(static_cast<I*>(target))->*method)(a.Get()...);
                        (a.Return(), ...);
                        return r;
                    },
                    carried);
            });
        }
        std::apply([](auto&... a) { (a.Back(), ...); }, carried);
        return hr;
    }

    ProxyManager* manager_;
};

// The dispatch side of the system's dual interfaces reports no type information and no
// members; a proxy answers the same without crossing.
template <class I>
class DualInterfaceProxy : public InterfaceProxy<I, DispatchImpl<I>> {
public:
    using InterfaceProxy<I, DispatchImpl<I>>::InterfaceProxy;
};

template <class Proxy>
InterfaceProxyBase* MakeInterfaceProxy(ProxyManager* manager)
{
    return new Proxy(manager);
}

// Registers Proxy for I for the life of this object.
template <class I, class Proxy>
class ProxyRegistration {
public:
    ProxyRegistration() { RegisterInterfaceProxy(uuidof<I>(), &MakeInterfaceProxy<Proxy>); }
    ~ProxyRegistration() { UnregisterInterfaceProxy(uuidof<I>(), &MakeInterfaceProxy<Proxy>); }
    ProxyRegistration(const ProxyRegistration&) = delete;
    ProxyRegistration& operator=(const ProxyRegistration&) = delete;
};
