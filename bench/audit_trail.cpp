// One value change with the audit trail on: the entry's document is built and handed to the
// frame, besides the store itself. The DTM checks a document of its shape against the
// audit-trail schema once, not on every change: its texts cannot change the outcome.
#include <benchmark/benchmark.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IDtmAuditTrailEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "quiet_frame.h"

namespace {

// A DTM whose frame members a benchmark may set.
class AuditedDtm : public k7140::Quortex_6620_Revision_2 {
public:
    k7140::DtmMembers& M() { return Members(); }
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
        ComObject<bench::QuietFrame>* frame = nullptr;
        ComObject<bench::QuietFrame>::CreateInstance(&frame);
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
        if (active != VARIANT_TRUE || frame->auditEntries == 0)
            state.SkipWithError("no audit-trail entry reached the frame");
        dtm->M().container = nullptr;
    }
    CoUninitialize();
}
BENCHMARK(BM_AuditedValueChange)->Unit(benchmark::kMicrosecond);

}  // namespace
