// The IUnknown part of a class object: a reference count of its own and the two interfaces
// it answers (IUnknown, IClassFactory). A class object does not keep its module loaded;
// only LockServer does, as the deriving factory decides.
#pragma once

#include <atomic>

#include "platform/com/class_factory.h"
#include "platform/com/com_object.h"

class ClassFactoryBase : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return refs_.fetch_add(1) + 1; }
    ULONG Release() override
    {
        const ULONG left = refs_.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ClassFactoryBase() = default;
    virtual ~ClassFactoryBase() = default;

private:
    std::atomic<ULONG> refs_{0};
};

// A class object of a module whose LockServer keeps the module loaded (ModuleLockCount).
class ModuleLockingClassFactory : public ClassFactoryBase {
public:
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            ModuleLockCount().fetch_add(1);
        else
            ModuleLockCount().fetch_sub(1);
        return S_OK;
    }
};
