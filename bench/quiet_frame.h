// A frame container that takes whatever its DTM tells it, grants what it asks and keeps only
// counts, for the benchmarks that time the DTM's side of work that reaches the frame: the
// stand-in frame's own container records and checks every call, and that is the frame's
// time, not the DTM's.
#pragma once

#include <string>

#include "interfaces/IDtmAuditTrailEvents.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtContainer.h"
#include "lib/frame_paths.h"
#include "platform/automation/code_page.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_object.h"

namespace bench {

class QuietFrame : public ComObjectRoot,
                   public DispatchImpl<IFdtContainer>,
                   public DispatchImpl<IDtmEvents>,
                   public DispatchImpl<IDtmAuditTrailEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<QuietFrame, IFdtContainer>(),
                                                    InterfaceEntry<QuietFrame, IDtmEvents>(),
                                                    InterfaceEntry<QuietFrame, IDtmAuditTrailEvents>()};
        return map;
    }

    long parameterChanges = 0;
    long auditEntries = 0;

    // IFdtContainer
    HRESULT SaveRequest(BSTR, VARIANT_BOOL* result) override { return Yes(result); }
    HRESULT LockDataSet(BSTR, VARIANT_BOOL* result) override { return Yes(result); }
    HRESULT UnlockDataSet(BSTR, VARIANT_BOOL* result) override { return Yes(result); }
    HRESULT GetXmlSchemaPath(BSTR* path) override
    {
        if (path == nullptr)
            return E_POINTER;
        *path = ScopedBstr(Utf8ToWide(frame::SchemaDirectory() + "/")).Release();
        return S_OK;
    }
    // IDtmEvents
    HRESULT OnParameterChanged(BSTR, BSTR) override
    {
        ++parameterChanges;
        return S_OK;
    }
    HRESULT OnErrorMessage(BSTR, BSTR) override { return S_OK; }
    HRESULT OnProgress(BSTR, BSTR, SHORT, VARIANT_BOOL) override { return S_OK; }
    HRESULT OnUploadFinished(BSTR, VARIANT_BOOL) override { return S_OK; }
    HRESULT OnDownloadFinished(BSTR, VARIANT_BOOL) override { return S_OK; }
    HRESULT OnApplicationClosed(BSTR) override { return S_OK; }
    HRESULT OnFunctionChanged(BSTR) override { return S_OK; }
    HRESULT OnChannelFunctionChanged(BSTR, BSTR) override { return S_OK; }
    HRESULT OnNavigation(BSTR, BSTR) override { return S_OK; }
    HRESULT OnStatusChanged(BSTR) override { return S_OK; }
    HRESULT OnOnlineStateChanged(BSTR, VARIANT_BOOL) override { return S_OK; }
    HRESULT OnPreparedToRelease(BSTR) override { return S_OK; }
    HRESULT OnPreparedToReleaseCommunication(BSTR) override { return S_OK; }
    HRESULT OnInvokedFunctionFinished(BSTR, VARIANT_BOOL) override { return S_OK; }
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR, VARIANT_BOOL* result) override { return Yes(result); }
    HRESULT OnAuditTrailEvent(BSTR, BSTR) override
    {
        ++auditEntries;
        return S_OK;
    }
    HRESULT OnEndTransaction(BSTR, VARIANT_BOOL* result) override { return Yes(result); }

private:
    static HRESULT Yes(VARIANT_BOOL* result)
    {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
};

}  // namespace bench
