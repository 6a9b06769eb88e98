// The class object of a test class T (a ComObject<T> per CreateInstance, no aggregation).
#pragma once

#include "platform/com/class_factory_base.h"
#include "platform/com/com_object.h"

namespace k7140::test {

template <class T>
class TestClassFactory : public ClassFactoryBase {
public:
    // A new class object with one reference for the caller.
    static IClassFactory* Create()
    {
        auto* factory = new TestClassFactory;
        factory->AddRef();
        return factory;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return ComObject<T>::CreateInstance(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace k7140::test
