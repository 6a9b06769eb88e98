// For an IParameterAccess2 that offers only its COM slots (a proxy in another apartment, a
// stand-in DTM): the native forms behind them, which only the DTM's own code in its own
// apartment calls, answer E_NOTIMPL.
#pragma once

#include "interfaces/IParameterAccess.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

// Base is IParameterAccess2 or a class that implements part of it.
template <class Base>
class ComOnlyParameterAccess : public Base {
public:
    using Base::Base;

    HRESULT ReadDeviceParameter(ULONG, VARIANT_BOOL* started) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, started);
    }
    HRESULT WriteDeviceParameter(ULONG, VARIANT, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, done);
    }
    HRESULT GetParameterInfo(ULONG, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum, VARIANT* maximum,
                             VARIANT* defaultValue, LONG* stateFlags) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, value, name, type, minimum, maximum, defaultValue, stateFlags);
    }
    HRESULT SetTransferResult(VARIANT_BOOL, ULONG, VARIANT, BSTR) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT SetParameterAddress(ULONG, VARIANT) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT GetParameterAddress(ULONG, VARIANT* address) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, address);
    }
    HRESULT SetParameterValueAndFlags(ULONG, VARIANT*, LONG*) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT GetParameterValue(ULONG, VARIANT* value) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, value);
    }
    HRESULT SetParameterValue(ULONG, VARIANT) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT GetParameterKind(ULONG, LONG* kind) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, kind);
    }
    HRESULT ReadDeviceParameterAndWait(ULONG, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, done);
    }
    HRESULT ApplyParameterValue(ULONG, VARIANT, VARIANT_BOOL* done) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, done);
    }
    HRESULT GetRecordCount(LONG* count) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, count);
    }
    HRESULT GetRecordIdAt(LONG, LONG* id) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        }, id);
    }
    HRESULT RunParameterExpressions(ULONG, ULONG) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
    HRESULT ApplyUpdateExpression(ULONG, BSTR) override
    {
        return ComBoundary([&]() -> HRESULT {
            return E_NOTIMPL;
        });
    }
};

}  // namespace k7140
