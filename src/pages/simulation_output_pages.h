// The simulation output pages: the user puts an analog input block into MAN and enters its
// output value and status by hand. While the DTM marks the output writable (in MAN), the page
// stops the cyclic read of the output record, so that the refresh does not overwrite what the
// user types; when it is no longer writable, the 2000 ms read resumes.
#pragma once

#include "pages/page_class.h"

namespace k7140 {

// The output a simulation output page follows: its value, status and read record.
struct SimulatedOutput {
    LONG value;
    LONG status;
    LONG readRecord;
};

template <class Page>
class SimulationOutputPage : public PageClass<Page, DialogPage> {
public:
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    // A page attached while the output is already writable (the block in MAN) stops the read
    // at once, not only at the next change of the output's state.
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;

private:
    HRESULT FollowOutputState(LONG outputId);
};

class Page_simulation_output_1 : public SimulationOutputPage<Page_simulation_output_1> {
public:
    static constexpr char16_t kClassName[] = u"Page_simulation_output_1";
    static constexpr SimulatedOutput kOutput{868, 870, 869};
};

class Page_simulation_output_2 : public SimulationOutputPage<Page_simulation_output_2> {
public:
    static constexpr char16_t kClassName[] = u"Page_simulation_output_2";
    static constexpr SimulatedOutput kOutput{986, 988, 987};
};

extern template class SimulationOutputPage<Page_simulation_output_1>;
extern template class SimulationOutputPage<Page_simulation_output_2>;

}  // namespace k7140
