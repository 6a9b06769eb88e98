// One value change with the audit trail on: the entry's document is built, checked against
// the audit-trail schema and handed to the frame, besides the store itself.
#include <benchmark/benchmark.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IDtmAuditTrailEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"

namespace {

// A DTM whose frame members a benchmark may set.
class AuditedDtm : public k7140::Quortex_6620_Revision_2 {
public:
    k7140::DtmMembers& M() { return Members(); }
};

// A frame that takes every transaction and entry and keeps nothing.
class QuietFrame : public ComObjectRoot, public DispatchImpl<IFdtContainer>, public DispatchImpl<IDtmAuditTrailEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<QuietFrame, IFdtContainer>(),
                                                    InterfaceEntry<QuietFrame, IDtmAuditTrailEvents>()};
        return map;
    }
    HRESULT SaveRequest(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT LockDataSet(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT UnlockDataSet(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT GetXmlSchemaPath(BSTR* path) override { return *path = nullptr, S_OK; }
    HRESULT OnStartTransaction(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    HRESULT OnAuditTrailEvent(BSTR, BSTR) override
    {
        ++entries;
        return S_OK;
    }
    HRESULT OnEndTransaction(BSTR, VARIANT_BOOL* r) override { return *r = VARIANT_TRUE, S_OK; }
    long entries = 0;
};

void BM_AuditedValueChange(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        ComObject<AuditedDtm>* dtm = nullptr;
        ComObject<AuditedDtm>::CreateInstance(&dtm);
        ComPtr<IParameterAccess> access;
        dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
        dtm->Release();
        ComObject<QuietFrame>* frame = nullptr;
        ComObject<QuietFrame>::CreateInstance(&frame);
        ComPtr<IFdtContainer> container;
        container.Attach(static_cast<IFdtContainer*>(frame));
        dtm->M().container = container;
        dtm->M().systemTag = u"TT 101";
        dtm->M().xmlHandler = std::make_unique<k7140::FdtXmlHandlerImpl>();
        const std::string folder = std::string(K7140_SCHEMA_DIR) + "/";
        dtm->M().xmlHandler->InitializeSchemaCache(ScopedBstr(std::u16string(folder.begin(), folder.end())),
                                                   k7140::kDtmSchemaList);
        static_cast<IStateControl*>(dtm)->SetState(8);
        VARIANT_BOOL active = VARIANT_FALSE;
        static_cast<IAuditTrail*>(dtm)->SetAuditTrailActive(VARIANT_TRUE, &active);

        const ScopedVariant tag(static_cast<ULONG>(1));
        const ScopedVariant texts[] = {ScopedVariant(u"TT 101 <inlet>"), ScopedVariant(u"TT 101 & outlet")};
        std::size_t next = 0;
        for (auto _ : state) {
            if (FAILED(access->SetParameterValue(tag, texts[next++ % 2])))
                state.SkipWithError("store failed");
        }
        if (active != VARIANT_TRUE || frame->entries == 0)
            state.SkipWithError("no audit-trail entry reached the frame");
        dtm->M().container = nullptr;
    }
    CoUninitialize();
}
BENCHMARK(BM_AuditedValueChange)->Unit(benchmark::kMicrosecond);

}  // namespace
