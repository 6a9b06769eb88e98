#include "pages/simulation_output_pages.h"

#include "pages/notification_pair.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

namespace {

constexpr ULONG kOutputPeriod = 2000;
constexpr LONG kOutputReadRow = 3;

const bool kJoined[] = {
    JoinObjectMap<Page_simulation_output_1>(),
    JoinObjectMap<Page_simulation_output_2>(),
};

}  // namespace

template <class Page>
HRESULT SimulationOutputPage<Page>::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        HRESULT hr = PageClass<Page, DialogPage>::OnHostNotification(code, data);
        if (FAILED(hr) || code != kNotifyStateFlags)
            return hr;
        ScopedVariant first, second;
        if (FAILED(hr = GetNotificationPair(data, first.Receive(), second.Receive())))
            return hr;
        const LONG id = NotifiedId(first.Get());
        if (id != Page::kOutput.value && id != Page::kOutput.status)
            return S_OK;
        return FollowOutputState(id);
    });
}

template <class Page>
HRESULT SimulationOutputPage<Page>::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = PageClass<Page, DialogPage>::AttachDtm(dtm, attached);
        if (FAILED(hr))
            return hr;
        // The attach stands when the state cannot be read; the next 9995 follows it.
        FollowOutputState(Page::kOutput.value);
        return S_OK;
    }, attached);
}

// A writable output is not re-read (the user sets it); otherwise the 2000 ms read runs.
template <class Page>
HRESULT SimulationOutputPage<Page>::FollowOutputState(LONG outputId)
{
    LONG flags = 0;
    HRESULT hr = this->GetParameterState(outputId, &flags);
    if (FAILED(hr))
        return hr;
    if ((flags & kRowEditable) != 0) {
        if (this->FirstRowOf(Page::kOutput.readRecord) < 0)
            return E_INVALIDARG;
        return this->SetCyclicPeriod(Page::kOutput.readRecord, 0);
    }
    if (this->Map()[kOutputReadRow].cyclicPeriod == 0)
        return this->SetCyclicPeriod(Page::kOutput.readRecord, kOutputPeriod);
    return S_OK;
}

template class SimulationOutputPage<Page_simulation_output_1>;
template class SimulationOutputPage<Page_simulation_output_2>;

}  // namespace k7140
