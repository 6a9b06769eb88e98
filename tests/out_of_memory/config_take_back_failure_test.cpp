// A Config that runs out of memory part way leaves the DTM as it was before the call: the data
// set's values, flags, units and modified mark, the channels, the role and the state, no save
// request, and no worker holding the DTM, so that its last Release frees it. The next Config
// with memory enough configures it as a Config without failure does. The k-th allocation of the
// Config fails for a spread sample of k (every k with K7140_OOM_SWEEP=full).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/change_report.h"
#include "dataset/parameters_document.h"
#include "dtm/channel_test_dtm.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IParameterAttributes.h"
#include "out_of_memory/dtm_sweep_frame.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

// All a Config may change, as text to compare.
std::vector<std::u16string> ConfigurationOf(ChannelDtm& d)
{
    constexpr LONG kValueField = 0x80, kStateFlagsField = 0x4000;
    std::vector<std::u16string> data;
    const auto line = [&data](const std::string& text) { data.emplace_back(text.begin(), text.end()); };
    line("state " + std::to_string(d.State()) + " level " + std::to_string(d.self->M().userLevel) + " save requests " +
         std::to_string(d.SaveRequests()));
    ComPtr<IDataSetModified> modified;
    EXPECT_EQ(S_OK, d.dtm->QueryInterface(IID_PPV_ARGS(modified.GetAddressOf())));
    LONG mark = 0;
    EXPECT_EQ(S_OK, modified->GetModified(&mark));
    line(mark != 0 ? "modified" : "not modified");
    std::string units = "units";
    for (ULONG unit : d.self->DeviceData().previousUnits)
        units += " " + std::to_string(unit);
    line(units);
    for (const std::u16string& name : d.Names())
        data.push_back(u"channel " + name + u" " + d.ChannelDocument(name));
    ComPtr<IParameterAttributes> attributes;
    EXPECT_EQ(S_OK, d.dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
    ScopedVariant count;
    EXPECT_EQ(S_OK, attributes->GetParameterCount(count.Receive()));
    for (ULONG i = 0; i < count.Get().ulVal; ++i) {
        ScopedVariant id, value, flags;
        EXPECT_EQ(S_OK, attributes->GetParameterIdAt(ScopedVariant(i), id.Receive()));
        EXPECT_EQ(S_OK, attributes->GetParameterAttribute(id.Get(), ScopedVariant(kValueField), value.Receive()));
        EXPECT_EQ(S_OK, attributes->GetParameterAttribute(id.Get(), ScopedVariant(kStateFlagsField), flags.Receive()));
        data.push_back(ParameterValueText(id.Get()) + u" " + ParameterValueText(value.Get()) + u" " +
                       ParameterValueText(flags.Get()));
    }
    return data;
}

// The first line where two configurations part.
std::string Difference(const std::vector<std::u16string>& got, const std::vector<std::u16string>& expected)
{
    for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
        if (got[i] != expected[i])
            return "got \"" + std::string(got[i].begin(), got[i].end()) + "\", expected \"" +
                   std::string(expected[i].begin(), expected[i].end()) + "\"";
    return "got " + std::to_string(got.size()) + " lines, expected " + std::to_string(expected.size());
}

// A DTM with its data complete (7): its configured channels are not listed yet, and the
// Config adds them. Its frame's callbacks run with memory enough, so that only the DTM's own
// allocations fail.
struct UnconfiguredDtm : ChannelDtm {
    UnconfiguredDtm() : ChannelDtm(kStateNewDataSet)
    {
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComObject<QuietFrame>* quiet = nullptr;
        EXPECT_EQ(S_OK, ComObject<QuietFrame>::CreateInstance(&quiet, frame, settings));
        frameSide = quiet;
        container.Attach(static_cast<IFdtContainer*>(quiet));
        Advance(kStateDataComplete);
    }
    HRESULT Config(VARIANT_BOOL* ok) { return dtm->Config(user.Get(), ok); }

    const ScopedBstr user{UserInformation(u"planningEngineer")};
};

class ConfigTakeBack : public ChannelTest {};

TEST_F(ConfigTakeBack, AConfigThatRunsOutOfMemoryLeavesTheDtmAsBefore)
{
    std::vector<std::u16string> before, configured;
    std::size_t allocations = 0;
    {
        UnconfiguredDtm d;
        before = ConfigurationOf(d);
        VARIANT_BOOL ok = VARIANT_FALSE;
        const std::size_t counted = fa::AllocationCount();
        ASSERT_EQ(S_OK, d.Config(&ok));
        allocations = fa::AllocationCount() - counted;
        ASSERT_EQ(VARIANT_TRUE, ok);
        configured = ConfigurationOf(d);
    }
    ASSERT_NE(before, configured);
    // The Config's steps lie far apart in its allocations: the sample is spread over all of
    // them, with the first (the copy taken and the user information's load) every one.
    const bool full = std::getenv("K7140_OOM_SWEEP") != nullptr && std::string(std::getenv("K7140_OOM_SWEEP")) == "full";
    std::vector<std::size_t> ks;
    for (std::size_t k = 1; k <= allocations; k += full || k < 12 ? 1 : 1 + allocations / 24)
        ks.push_back(k);
    // K7140_OOM_SWEEP_K=from-to sweeps those points alone (to look into one).
    if (const char* only = std::getenv("K7140_OOM_SWEEP_K")) {
        const std::string range = only;
        const std::size_t dash = range.find('-');
        const std::size_t from = std::stoul(range.substr(0, dash));
        const std::size_t to = dash == std::string::npos ? from : std::stoul(range.substr(dash + 1));
        ks.clear();
        for (std::size_t k = from; k <= to; ++k)
            ks.push_back(k);
    }
    for (std::size_t k : ks) {
        UnconfiguredDtm d;
        VARIANT_BOOL ok = VARIANT_FALSE;
        fa::FailNth(k);
        const HRESULT hr = d.Config(&ok);
        fa::StopFailing();
        if (hr == S_OK && ok == VARIANT_TRUE) {
            const std::vector<std::u16string> now = ConfigurationOf(d);
            EXPECT_TRUE(now == configured) << "k " << k << ": success with another configuration: "
                                           << Difference(now, configured);
            if (HasFailure())
                break;
            continue;
        }
        EXPECT_TRUE(FAILED(hr)) << "k " << k << std::hex << ": " << hr;
        EXPECT_EQ(VARIANT_FALSE, ok) << "k " << k;
        const std::vector<std::u16string> after = ConfigurationOf(d);
        EXPECT_TRUE(after == before) << "k " << k << ": the Config was not taken back: " << Difference(after, before);
        // The worker holds the DTM: let go, so that the frame's last Release frees a DTM it
        // cannot release from its state.
        EXPECT_FALSE(d.self->M().worker.HasThread()) << "k " << k << ": the worker still holds the DTM";
        ASSERT_EQ(S_OK, d.Config(&ok)) << "k " << k;
        const std::vector<std::u16string> again = ConfigurationOf(d);
        EXPECT_TRUE(again == configured) << "k " << k << ": the next Config differs: " << Difference(again, configured);
        if (HasFailure())
            break;  // one point tells; the rest would repeat it
    }
}

// The change report's port, its system tag failing for want of memory while `tagFails`.
class TagPort : public ChangeReportPort {
public:
    bool tagFails = false;
    std::size_t saveRequests = 0;

    HRESULT GetState(LONG* state) override
    {
        *state = 8;
        return S_OK;
    }
    HRESULT GetSystemTag(BSTR* tag) override
    {
        *tag = tagFails ? nullptr : SysAllocString(u"TT 101");
        return *tag != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    bool HasContainer() override { return true; }
    HRESULT GetChangedParametersDocument(BSTR* document) override
    {
        *document = nullptr;
        return S_OK;
    }
    void SaveRequest(BSTR) override { ++saveRequests; }
    HRESULT GetChannelCollection(BSTR* document) override
    {
        *document = nullptr;
        return S_OK;
    }
    HRESULT SendChangeDocument(BSTR) override { return S_OK; }
    HRESULT ClearChangeMarks(std::vector<ULONG>* cleared) override
    {
        cleared->clear();
        return S_OK;
    }
    void RestoreChangeMarks(const std::vector<ULONG>&) override {}
    void ClearChannelsModified() override {}
    void MarkChannelsModified() override {}
};

// A change marked inside a bulk update is held back without the tag, and an end that cannot
// copy the tag keeps it for the next end, answering the failure: no save request is lost.
TEST_F(ConfigTakeBack, ASaveRequestHeldBackSurvivesATagThatRanOutOfMemory)
{
    TagPort port;
    ChangeReport report(port);
    ASSERT_EQ(S_OK, report.SetBulkUpdate(true));
    port.tagFails = true;
    EXPECT_EQ(S_OK, report.NotifyParameterChanged(1));
    EXPECT_TRUE(report.Marks().saveHeldBack);
    EXPECT_EQ(E_OUTOFMEMORY, report.SetBulkUpdate(false));
    EXPECT_EQ(0u, port.saveRequests);
    port.tagFails = false;
    ASSERT_EQ(S_OK, report.SetBulkUpdate(true));
    EXPECT_EQ(S_OK, report.SetBulkUpdate(false));
    EXPECT_EQ(1u, port.saveRequests);
}

}  // namespace
}  // namespace k7140::test
