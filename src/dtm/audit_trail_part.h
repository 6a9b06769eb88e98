// The audit trail part of the DTM object: a transaction in the frame's audit trail from the
// DTM's environment to its release, and one DTMAuditTrailSchema document per event (function
// started or finished, a changed value, a device status).
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IDtmAuditTrailEvents.h"

namespace k7140 {

class AuditTrailPart : public DispatchImpl<IAuditTrail>, protected DtmPart {
public:
    // IAuditTrail
    HRESULT SetAuditTrailActive(VARIANT_BOOL active, VARIANT_BOOL* accepted) override;
    HRESULT SendAuditTrailEvent(BSTR document) override;
    HRESULT SendDeviceStatusEvent(BSTR descriptor, VARIANT statusFlag, VARIANT enumeratorIndex, BSTR enumeratorName,
                                  BSTR enumeratorDescriptor) override;
    HRESULT SendFunctionEvent(BSTR descriptor, BSTR display) override;
    HRESULT SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo) override;

    bool AuditTrailActive() { return Members().auditTrailActive; }

private:
    // The frame's audit trail, asked of its container at each call; empty without one.
    ComPtr<IDtmAuditTrailEvents> FrameAuditTrail();
    // OnAuditTrailEvent with the system tag.
    HRESULT Send(IDtmAuditTrailEvents* frame, const std::u16string& document);
    // Checks a parameter event's document against the audit-trail schema with the DTM's XML
    // handler, which reports what does not load; see CheckedShape.
    void CheckParameterEvent(const std::u16string& document, bool withDescriptor);

    // Every text of a parameter event is escaped and written as XML can carry it, and the
    // schemas take any text there: whether its document loads and validates depends only on
    // its shape (with or without a descriptor) and on the schemas of the handler's cache, as
    // long as no text is longer than the parser reads. So a shape is loaded again only once
    // that cache changed, or while its documents do not load (each of which is reported); a
    // document long enough to hold such a text is loaded every time.
    struct CheckedShape {
        const FdtXmlHandlerImpl* handler = nullptr;  // whose cache validated it; null: none yet
        ULONG schemaGeneration = 0;
    };
    CheckedShape checkedShapes_[2];  // without, with a descriptor
};

}  // namespace k7140
