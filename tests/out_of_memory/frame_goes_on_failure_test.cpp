// A frame goes on after a call of the DTM that ran out of memory: the call failed and left the
// DTM as it was, or succeeded whole, and the next call with memory enough gives what a call
// without failure gives. The k-th allocation of the frame's thread fails for each k of a sample
// (every k with K7140_OOM_SWEEP=full); the frame's own callbacks never fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/parameters_document.h"
#include "dtm/channel_test_dtm.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/frame_project.h"
#include "out_of_memory/dtm_sweep_frame.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enumeration_translation.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

bool FullSweep()
{
    const char* sweep = std::getenv("K7140_OOM_SWEEP");
    return sweep != nullptr && std::string(sweep) == "full";
}

// Every k up to `dense`, then `spread` points spread over the rest of `allocations`.
std::vector<std::size_t> Sample(std::size_t allocations, std::size_t dense, std::size_t spread)
{
    if (FullSweep())
        dense = allocations;
    std::vector<std::size_t> ks;
    for (std::size_t k = 1; k <= allocations && k <= dense; ++k)
        ks.push_back(k);
    for (std::size_t i = 1; allocations > dense && i <= spread; ++i)
        ks.push_back(dense + (allocations - dense) * i / spread);
    return ks;
}

// A configured DTM (a planning engineer's) whose frame's callbacks run with memory enough and
// whose project holds `partner` under a tag longer than a short string holds in place.
struct QuietDtm : ChannelDtm {
    explicit QuietDtm(IUnknown* partner = nullptr) : ChannelDtm(kStateNewDataSet)
    {
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        settings.project = std::make_shared<frame::FrameProject>();
        if (partner != nullptr)
            settings.project->Add(u"TT 102 partner in the plant", partner);
        ComObject<QuietFrame>* quiet = nullptr;
        EXPECT_EQ(S_OK, ComObject<QuietFrame>::CreateInstance(&quiet, frame, settings));
        frameSide = quiet;
        container.Attach(static_cast<IFdtContainer*>(quiet));
        Advance(kStateDataComplete);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(S_OK, dtm->Config(ScopedBstr(UserInformation(u"planningEngineer")).Get(), &ok));
    }
    template <class Interface>
    ComPtr<Interface> As()
    {
        ComPtr<Interface> result;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf())));
        return result;
    }
    LONG Language()
    {
        LONG lcid = 0;
        EXPECT_EQ(S_OK, state->GetLanguage(&lcid));
        return lcid;
    }
    // Every parameter's name: what a translation writes.
    std::vector<std::u16string> Names()
    {
        const fa::NoFailures quiet;
        ComPtr<IParameterAttributes> attributes;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
        std::vector<std::u16string> names{u"language " + ParameterValueText(ScopedVariant(Language()).Get())};
        ScopedVariant count;
        EXPECT_EQ(S_OK, attributes->GetParameterCount(count.Receive()));
        for (ULONG i = 0; i < count.Get().ulVal; ++i) {
            ScopedVariant id, name;
            EXPECT_EQ(S_OK, attributes->GetParameterIdAt(ScopedVariant(i), id.Receive()));
            attributes->GetParameterAttribute(id.Get(), ScopedVariant(kAttributeName), name.Receive());
            names.push_back(ParameterValueText(name.Get()));
        }
        return names;
    }
};

class FrameGoesOn : public ChannelTest {};

// The German texts of the translation file: a SetLanguage that ran out of memory leaves the
// DTM in English with English texts, and the next one translates them all.
TEST_F(FrameGoesOn, ASetLanguageThatRunsOutOfMemoryLeavesTheLanguageAsItWas)
{
    constexpr LONG kGerman = 1031;
    std::vector<std::u16string> english, german;
    std::size_t allocations = 0;
    {
        QuietDtm d;
        english = d.Names();
        VARIANT_BOOL set = VARIANT_FALSE;
        const std::size_t counted = fa::AllocationCount();
        ASSERT_EQ(S_OK, d.dtm->SetLanguage(kGerman, &set));
        allocations = fa::AllocationCount() - counted;
        ASSERT_EQ(VARIANT_TRUE, set);
        german = d.Names();
    }
    ASSERT_NE(english, german);
    for (std::size_t k : Sample(allocations, 30, 10)) {
        QuietDtm d;
        VARIANT_BOOL set = VARIANT_FALSE;
        fa::FailNth(k);
        const HRESULT hr = d.dtm->SetLanguage(kGerman, &set);
        fa::StopFailing();
        if (hr == S_OK && set == VARIANT_TRUE) {
            EXPECT_TRUE(d.Names() == german) << "k " << k << ": set under S_OK with texts not translated";
        } else {
            EXPECT_TRUE(FAILED(hr) && set == VARIANT_FALSE) << "k " << k << std::hex << ": " << hr;
            EXPECT_TRUE(d.Names() == english) << "k " << k << ": a failed SetLanguage changed the texts";
            EXPECT_EQ(S_OK, d.dtm->SetLanguage(kGerman, &set)) << "k " << k;
            EXPECT_TRUE(d.Names() == german) << "k " << k << ": the next SetLanguage did not translate";
        }
        if (HasFailure())
            break;  // one point tells; the rest would repeat it
    }
}

// The partner the frame handed out for a comparison goes back to it when the InitCompare that
// asked for it fails: the frame would hold it handed out for good.
TEST_F(FrameGoesOn, AnInitCompareThatRunsOutOfMemoryGivesThePartnerBack)
{
    QuietDtm partner;
    const auto handedOut = [](QuietDtm& d) {
        return static_cast<long>(d.frame->CallsOf("GetDtmForSystemTag").size()) -
               static_cast<long>(d.frame->CallsOf("ReleaseDtmForSystemTag").size());
    };
    const ScopedBstr tag(u"TT 102 partner in the plant");
    std::size_t allocations = 0;
    {
        QuietDtm d(partner.dtm.Get());
        VARIANT_BOOL ok = VARIANT_FALSE;
        const std::size_t counted = fa::AllocationCount();
        ASSERT_EQ(S_OK, d.As<IDtmDiagnosis>()->InitCompare(tag.Get(), &ok));
        allocations = fa::AllocationCount() - counted;
        ASSERT_EQ(VARIANT_TRUE, ok);
        ASSERT_EQ(1, handedOut(d));
    }
    for (std::size_t k : Sample(allocations, 200, 0)) {
        QuietDtm d(partner.dtm.Get());
        const auto diagnosis = d.As<IDtmDiagnosis>();
        VARIANT_BOOL ok = VARIANT_FALSE;
        fa::FailNth(k);
        const HRESULT hr = diagnosis->InitCompare(tag.Get(), &ok);
        fa::StopFailing();
        if (hr != S_OK || ok != VARIANT_TRUE) {
            EXPECT_EQ(0, handedOut(d)) << "k " << k << std::hex << ": " << hr << ", the partner stays handed out";
            EXPECT_EQ(S_OK, diagnosis->InitCompare(tag.Get(), &ok)) << "k " << k;
            EXPECT_EQ(VARIANT_TRUE, ok) << "k " << k;
        }
        EXPECT_EQ(S_OK, diagnosis->ReleaseCompare(&ok)) << "k " << k;
        EXPECT_EQ(0, handedOut(d)) << "k " << k;
        if (HasFailure())
            break;
    }
}

}  // namespace
}  // namespace k7140::test
