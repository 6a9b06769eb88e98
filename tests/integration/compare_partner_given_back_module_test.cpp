// The built DTM gives its compare partner back to the frame, and the frame's loop runs in that
// call and calls the DTM again: the partner is being given back, so nothing compares with it,
// gives it back a second time or takes another in its place, and only the frame's answer to
// that call moves it on. Every partner the frame hands out comes back once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IFdtTopology.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/configured_dtm.h"
#include "lib/frame_project.h"
#include "lib/frame_session.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

constexpr char16_t kComparing[] = u"TT-A";
constexpr char16_t kPartner[] = u"TT-B";
constexpr char16_t kOther[] = u"TT-C";

struct Answer {
    HRESULT hr = E_FAIL;
    VARIANT_BOOL result = 7;
};

// Module DTMs in one project: the first compares, the others are its partners.
class ComparePartnerGivenBack : public ::testing::Test {
public:  // the rows of a table call them
    void SetUp() override
    {
        ASSERT_EQ(S_OK, session_.RegisterModule());
        ASSERT_NO_FATAL_FAILURE(Add(kComparing));
        diagnosis_ = Comparing().As<IDtmDiagnosis>();
        ASSERT_NE(diagnosis_, nullptr);
        ASSERT_EQ(static_cast<IFdtContainer*>(&Comparing().Frame())->QueryInterface(IID_PPV_ARGS(topology_.GetAddressOf())),
                  S_OK);
    }
    void TearDown() override
    {
        if (!dtms_.empty()) {
            Comparing().Settings().atCall = nullptr;
            Comparing().Settings().takeBackDtms = true;
        }
        topology_.Reset();
        diagnosis_.Reset();
    }

    // A module DTM of the project, configured.
    void Add(const char16_t* tag)
    {
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.project = project_;
        dtms_.push_back(std::make_unique<frame::ConfiguredDtm>(tag, u"planningEngineer", settings));
        ASSERT_EQ(S_OK, dtms_.back()->Configured());
    }
    frame::ConfiguredDtm& Comparing() { return *dtms_.front(); }
    // The frame's calls of the comparing DTM, of one method, naming one tag.
    std::size_t Calls(const char* method, const char16_t* tag) const
    {
        std::size_t count = 0;
        for (const frame::RecordedCall& call : dtms_.front()->Log()->CallsOf(method))
            count += call.systemTag == tag ? 1 : 0;
        return count;
    }
    Answer InitCompare(const char16_t* tag)
    {
        Answer answer;
        answer.hr = diagnosis_->InitCompare(ScopedBstr(tag), &answer.result);
        return answer;
    }
    Answer Compare()
    {
        Answer answer;
        answer.hr = diagnosis_->Compare(&answer.result);
        return answer;
    }
    Answer ReleaseCompare()
    {
        Answer answer;
        answer.hr = diagnosis_->ReleaseCompare(&answer.result);
        return answer;
    }
    // Nothing of the tag is left handed out at the frame: a give-back finds nothing.
    bool NoneHandedOut(const char16_t* tag)
    {
        VARIANT_BOOL given = VARIANT_TRUE;
        return topology_->ReleaseDtmForSystemTag(ScopedBstr(tag), &given) == S_OK && given == VARIANT_FALSE;
    }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::shared_ptr<frame::FrameProject> project_ = std::make_shared<frame::FrameProject>();
    std::vector<std::unique_ptr<frame::ConfiguredDtm>> dtms_;
    ComPtr<IDtmDiagnosis> diagnosis_;
    ComPtr<IFdtTopology> topology_;  // the comparing DTM's frame, as another of its users reaches it
};

// What the frame does inside the DTM's ReleaseDtmForSystemTag, and how it answers that call.
TEST_F(ComparePartnerGivenBack, WhatTheFrameDoesInsideTheGiveBackNeitherRepeatsItNorLosesAPartner)
{
    using Fixture = ComparePartnerGivenBack;
    const struct {
        const char* name;
        std::function<void(Fixture&)> inside;
        bool frameTakesItBack;
        bool otherUserTakesThePartner;  // the frame hands the partner out once more inside the call
    } rows[] = {
        {"a nested ReleaseCompare",
         [](Fixture& f) {
             const Answer nested = f.ReleaseCompare();
             EXPECT_EQ(nested.hr, S_OK);
             EXPECT_EQ(nested.result, VARIANT_FALSE);
         },
         true, false},
        // The partner handed out once more meanwhile: the frame has one to take back from the
        // outer call whatever the nested one did, and answers it TRUE.
        {"a nested ReleaseCompare and an InitCompare of another tag, the frame taking the partner back",
         [](Fixture& f) {
             ComPtr<IUnknown> again;
             EXPECT_EQ(f.topology_->GetDtmForSystemTag(ScopedBstr(kPartner), again.GetAddressOf()), S_OK);
             EXPECT_NE(again, nullptr);
             const Answer nested = f.ReleaseCompare();
             EXPECT_EQ(nested.hr, S_OK);
             EXPECT_EQ(nested.result, VARIANT_FALSE);
             const Answer other = f.InitCompare(kOther);
             EXPECT_EQ(other.hr, S_OK);
             EXPECT_EQ(other.result, VARIANT_FALSE);
         },
         true, true},
        {"a nested ReleaseCompare and an InitCompare of another tag, the frame keeping the partner",
         [](Fixture& f) {
             const Answer nested = f.ReleaseCompare();
             EXPECT_EQ(nested.hr, S_OK);
             EXPECT_EQ(nested.result, VARIANT_FALSE);
             const Answer other = f.InitCompare(kOther);
             EXPECT_EQ(other.hr, S_OK);
             EXPECT_EQ(other.result, VARIANT_FALSE);
         },
         false, false},
        {"a nested Compare",
         [](Fixture& f) {
             const Answer nested = f.Compare();
             EXPECT_EQ(nested.hr, S_OK);
             EXPECT_EQ(nested.result, VARIANT_FALSE);  // no partner to compare with
         },
         true, false},
    };
    ASSERT_NO_FATAL_FAILURE(Add(kPartner));
    ASSERT_NO_FATAL_FAILURE(Add(kOther));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Comparing().Log()->Clear();
        const Answer taken = InitCompare(kPartner);
        ASSERT_EQ(taken.hr, S_OK);
        ASSERT_EQ(taken.result, VARIANT_TRUE);
        ASSERT_EQ(Compare().result, VARIANT_TRUE);  // the partners hold the same values

        bool ran = false;
        Comparing().Settings().atCall = [&](std::string_view method) {
            if (method != "ReleaseDtmForSystemTag" || ran)
                return;
            ran = true;
            row.inside(*this);
            Comparing().Settings().takeBackDtms = row.frameTakesItBack;
        };
        const Answer given = ReleaseCompare();
        Comparing().Settings().atCall = nullptr;
        Comparing().Settings().takeBackDtms = true;
        EXPECT_TRUE(ran);
        EXPECT_EQ(given.hr, S_OK);
        EXPECT_EQ(given.result, row.frameTakesItBack ? VARIANT_TRUE : VARIANT_FALSE);
        // One give-back for the one hand-out, and no partner taken in between.
        EXPECT_EQ(Calls("GetDtmForSystemTag", kPartner), row.otherUserTakesThePartner ? 2u : 1u);
        EXPECT_EQ(Calls("ReleaseDtmForSystemTag", kPartner), 1u);
        EXPECT_EQ(Calls("GetDtmForSystemTag", kOther), 0u);

        // The partner held afterwards: the one the frame kept, or none.
        const Answer last = ReleaseCompare();
        EXPECT_EQ(last.hr, S_OK);
        EXPECT_EQ(last.result, row.frameTakesItBack ? VARIANT_FALSE : VARIANT_TRUE);
        EXPECT_EQ(Calls("ReleaseDtmForSystemTag", kPartner), row.frameTakesItBack ? 1u : 2u);
        EXPECT_EQ(Calls("ReleaseDtmForSystemTag", kOther), 0u);
        if (row.otherUserTakesThePartner) {
            VARIANT_BOOL own = VARIANT_FALSE;
            EXPECT_EQ(topology_->ReleaseDtmForSystemTag(ScopedBstr(kPartner), &own), S_OK);
            EXPECT_EQ(own, VARIANT_TRUE);  // still the other user's to give back
        }
        EXPECT_TRUE(NoneHandedOut(kPartner));
        EXPECT_TRUE(NoneHandedOut(kOther));
    }
}

// A partner whose data set the frame reaches through the partner's own calls: while the DTM
// reads its count, the frame's loop runs a Compare and then a ReleaseCompare of the same DTM.
class CallingBackPartner : public ComObjectRoot, public DispatchImpl<IParameterAttributes> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<CallingBackPartner, IParameterAttributes>()};
        return map;
    }
    std::function<void()> atFirstCount;
    HRESULT GetParameterCount(VARIANT* count) override
    {
        if (auto step = std::exchange(atFirstCount, nullptr))
            step();
        count->vt = VT_UI4;
        count->ulVal = 1;  // fewer records than the DTM's own: the compare ends at once, not equal
        return S_OK;
    }
    HRESULT GetParameterIdAt(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetParameterAttribute(VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetParameterAttribute(VARIANT, VARIANT, VARIANT) override { return E_NOTIMPL; }
};

// A Compare made inside another does not end the outer one's: the partner is not given back
// while the outer Compare still reads it.
TEST_F(ComparePartnerGivenBack, APartnerIsNotGivenBackWhileACompareRunsOnAfterANestedOne)
{
    ComObject<CallingBackPartner>* object = nullptr;
    ASSERT_EQ(ComObject<CallingBackPartner>::CreateInstance(&object), S_OK);
    ComPtr<IParameterAttributes> partner;
    partner.Attach(object);
    project_->Add(u"P", partner.Get());
    ASSERT_EQ(InitCompare(u"P").result, VARIANT_TRUE);
    Answer nested, given;
    object->atFirstCount = [&] {
        nested = Compare();
        given = ReleaseCompare();
    };
    const Answer outer = Compare();
    EXPECT_EQ(outer.hr, S_OK);
    EXPECT_EQ(outer.result, VARIANT_FALSE);
    EXPECT_EQ(nested.hr, S_OK);
    EXPECT_EQ(nested.result, VARIANT_FALSE);
    EXPECT_EQ(given.hr, S_OK);
    EXPECT_EQ(given.result, VARIANT_FALSE);
    EXPECT_EQ(Calls("ReleaseDtmForSystemTag", u"P"), 0u);
    // Once the Compare has ended, the partner goes back.
    EXPECT_EQ(ReleaseCompare().result, VARIANT_TRUE);
    EXPECT_EQ(Calls("ReleaseDtmForSystemTag", u"P"), 1u);
    EXPECT_TRUE(NoneHandedOut(u"P"));
    project_->Remove(u"P");
}

}  // namespace
}  // namespace k7140::test
