// What every registered user interface is told: the DTM's state, host notifications and
// host messages.
#include "dtm/user_interface_part.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

struct Listener {
    ComPtr<IPageFramework> framework;
    ULONG serial;
};

}  // namespace

template <class Call>
HRESULT UserInterfacePart::TellUserInterfaces(Call call)
{
    // A user interface may unregister (itself or another) while it is told: the walk goes
    // over the registrations of its start, skipping those gone since.
    std::vector<Listener> listeners;
    listeners.reserve(userInterfaces_.size());
    for (const RegisteredUserInterface& entry : userInterfaces_)
        if (entry.framework != nullptr)
            listeners.push_back({entry.framework, entry.serial});
    HRESULT last = S_OK;
    for (const Listener& listener : listeners) {
        bool registered = false;
        for (const RegisteredUserInterface& entry : userInterfaces_)
            registered = registered || entry.serial == listener.serial;
        if (!registered)
            continue;
        const HRESULT hr = call(listener.framework.Get());
        if (FAILED(hr))
            last = hr;
    }
    return last;
}

HRESULT UserInterfacePart::NotifyOne(IPageFramework* framework, ULONG code, const VARIANT& data)
{
    return framework->HostNotify(ScopedVariant(code), data);
}

HRESULT UserInterfacePart::SetDtmState(LONG state)
{
    return ComBoundary([&]() -> HRESULT {
        dtmState_ = state;
        return TellUserInterfaces([state](IPageFramework* framework) { return framework->SetDtmState(state); });
    });
}

HRESULT UserInterfacePart::BroadcastMessageCode(ULONG code, BSTR text, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        const ScopedVariant codeValue(code);
        return TellUserInterfaces(
            [&](IPageFramework* framework) { return framework->HostMessage(codeValue, text, data); });
    });
}

HRESULT UserInterfacePart::BroadcastNotificationCode(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        const ScopedVariant codeValue(code);
        return TellUserInterfaces([&](IPageFramework* framework) { return framework->HostNotify(codeValue, data); });
    });
}

HRESULT UserInterfacePart::BroadcastMessage(VARIANT code, BSTR text, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG value = 0;
        const HRESULT hr = VariantToULong(code, &value);
        return FAILED(hr) ? hr : BroadcastMessageCode(value, text, data);
    });
}

HRESULT UserInterfacePart::BroadcastNotification(VARIANT code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG value = 0;
        const HRESULT hr = VariantToULong(code, &value);
        return FAILED(hr) ? hr : BroadcastNotificationCode(value, data);
    });
}

}  // namespace k7140
