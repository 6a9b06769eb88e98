// IQuortex_6620_Revision_2::OnlineParamUpload: the short upload the parameterization view asks
// for as it opens (service command 25, worker event 25), so that its pages show the device's
// current values. It reports its progress to the frame directly, one report per entry.
#include "dataset/data_set_update.h"
#include "dtm/quortex_6620_revision_2.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr char16_t kUploadTitle[] = u"Upload";

// The upload-running flags, set for the upload and cleared on every way out.
class OnlineUploadFlags {
public:
    explicit OnlineUploadFlags(DtmMembers& members) : members_(members)
    {
        members_.uploadRunning = true;
        members_.onlineUploadRunning = true;
    }
    ~OnlineUploadFlags()
    {
        members_.uploadRunning = false;
        members_.onlineUploadRunning = false;
    }
    OnlineUploadFlags(const OnlineUploadFlags&) = delete;
    OnlineUploadFlags& operator=(const OnlineUploadFlags&) = delete;

private:
    DtmMembers& members_;
};

// The frame's progress of the upload, ended on every way out: one that ran out of memory too.
class UploadProgressEnd {
public:
    // The end's empty title is made before the upload begins, so that ending needs no memory.
    UploadProgressEnd(IDtmEvents* events, BSTR tag) : events_(events), tag_(tag), emptyTitle_(u"") {}
    ~UploadProgressEnd() { events_->OnProgress(tag_, emptyTitle_.Get(), 0, VARIANT_FALSE); }
    UploadProgressEnd(const UploadProgressEnd&) = delete;
    UploadProgressEnd& operator=(const UploadProgressEnd&) = delete;

private:
    IDtmEvents* events_;
    BSTR tag_;
    ScopedBstr emptyTitle_;
};

}  // namespace

HRESULT Quortex_6620_Revision_2::OnlineParamUpload()
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        // Begun: a stop asked for since it was asked ends it before its first read, and a stop ends
        // with the upload it was for, whichever way that ends.
        if (m.onlineUploadsAsked > 0) {
            --m.onlineUploadsAsked;
            if (m.onlineUploadsStopped > 0) {
                --m.onlineUploadsStopped;
                m.onlineUploadStopRequested = true;
            }
        }
        const struct StopRequestEnds {
            DtmMembers& m;
            ~StopRequestEnds() { m.onlineUploadStopRequested = false; }
        } stopRequestEnds{m};
        ScopedBstr tag;
        HRESULT hr = static_cast<IStateControl*>(this)->GetSystemTag(tag.Receive());
        if (FAILED(hr))
            return hr;
        ComPtr<IDtmEvents> events;
        if (m.container == nullptr || FAILED(m.container.As(&events)) || events == nullptr)
            return E_FAIL;
        // A device this DTM does not serve is not read.
        if (m.wrongDeviceFound)
            return E_FAIL;
        const std::vector<ULONG>& list = device_.lists.onlineUploadList;
        const UploadProgressEnd progressEnd(events.Get(), tag.Get());
        {
            // Changes are collected and saved once; unit conversions and the device rules wait
            // until every value is in, and the units the values came in become the previous ones.
            ScopedDependentUpdateHold hold(Identity());
            OnlineUploadFlags running(m);
            const ULONG count = static_cast<ULONG>(list.size());
            for (ULONG i = 0; i < count; ++i) {
                if (m.onlineUploadStopRequested) {
                    m.onlineUploadStopRequested = false;
                    break;
                }
                // Asked again for every entry: OnProgress may let a connect answer through, and
                // only a device the identification accepted is read. A failed read neither stops
                // the upload nor asks the user: its answer reported it. Memory running out ends
                // it, keeping the values read so far.
                if (OnlineWithAcceptedDevice(m)) {
                    VARIANT_BOOL done = VARIANT_FALSE;
                    hr = ReadDeviceParameterAndWait(list[i], &done);
                    if (IsMemoryFailure(hr))
                        return hr;
                }
                events->OnProgress(tag.Get(), ScopedBstr(kUploadTitle).Get(), static_cast<SHORT>(i * 100 / count),
                                   VARIANT_TRUE);
            }
        }
        return S_OK;
    });
}

}  // namespace k7140
