// Every IDtm method in every state: its answer, its result and the state it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "dtm/state_test_dtm.h"
#include "platform/com/com_init.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

constexpr LONG kUnchanged = -1;

struct Outcome {
    HRESULT hr;
    VARIANT_BOOL result;
    std::set<LONG> states;  // the state the call may leave; {kUnchanged} for none
};

using Call = std::function<HRESULT(DtmUnderTest&, VARIANT_BOOL*)>;

struct MethodRow {
    const char* name;
    std::set<LONG> allowed;
    Call call;
    Outcome inAllowed;  // in the allowed states (a state of -2 means: by the state, see below)
    Outcome elsewhere;
};

bool In(const std::set<LONG>& states, LONG s) { return states.count(s) != 0; }

HRESULT CallEnvironment(DtmUnderTest& d, VARIANT_BOOL* r)
{
    ScopedBstr tag(u"TT-101");
    return d.dtm->Environment(tag.Get(), d.container.Get(), r);
}

const std::vector<MethodRow>& Rows()
{
    static const std::vector<MethodRow> rows = {
        {"Environment", {4, 5}, CallEnvironment, {S_OK, VARIANT_TRUE, {}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"InitNew", {6},
         [](DtmUnderTest& d, VARIANT_BOOL* r) {
             ScopedBstr type(kDeviceType);
             return d.dtm->InitNew(type.Get(), r);
         },
         {S_OK, VARIANT_TRUE, {7}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        // Outside state 7 Config still applies the rules and answers S_OK with FALSE.
        {"Config", {7},
         [](DtmUnderTest& d, VARIANT_BOOL* r) {
             ScopedBstr info(UserInformation(u"maintenance"));
             return d.dtm->Config(info.Get(), r);
         },
         {S_OK, VARIANT_TRUE, {8}}, {S_OK, VARIANT_FALSE, {kUnchanged}}},
        // The communication part is not built yet: it refuses the frame's communication.
        {"SetCommunication", {8},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->SetCommunication(d.container.Get(), r); },
         {S_FALSE, VARIANT_FALSE, {kUnchanged}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"PrepareToRelease", {2, 6, 8},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->PrepareToRelease(r); },
         {S_OK, VARIANT_TRUE, {3}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        // From 12 the call hands the worker a disconnect (state 11); without a connection to the
        // device the worker's disconnect request fails, which leaves the DTM offline (9).
        {"PrepareToReleaseCommunication", {9, 10, 11, 12},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->PrepareToReleaseCommunication(r); },
         {S_OK, VARIANT_TRUE, {}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"ReleaseCommunication", {9},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->ReleaseCommunication(r); },
         {S_OK, VARIANT_TRUE, {8}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"PrepareToDelete", {8},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->PrepareToDelete(r); },
         {S_OK, VARIANT_TRUE, {2}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"SetLanguage", {7, 8, 9, 10, 11, 12},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->SetLanguage(d.self->M().language, r); },
         {S_OK, VARIANT_TRUE, {kUnchanged}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"GetFunctions", {7, 8, 9, 10, 11, 12},
         [](DtmUnderTest& d, VARIANT_BOOL*) {
             ScopedBstr phase(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"runtime\"/>");
             ScopedBstr functions;
             return d.dtm->GetFunctions(phase.Get(), functions.Receive());
         },
         {S_OK, VARIANT_FALSE, {kUnchanged}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        // No function has a handler: every well-formed request ends without one.
        {"InvokeFunctionRequest", {8, 9, 10, 11, 12},
         [](DtmUnderTest& d, VARIANT_BOOL* r) {
             ScopedBstr id(u"call-1");
             ScopedBstr call(u"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
                             u"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"7\"/></FDT>");
             return d.dtm->InvokeFunctionRequest(id.Get(), call.Get(), r);
         },
         {S_FALSE, VARIANT_FALSE, {kUnchanged}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
        {"PrivateDialogEnabled", {8, 9, 10, 11, 12},
         [](DtmUnderTest& d, VARIANT_BOOL* r) { return d.dtm->PrivateDialogEnabled(VARIANT_TRUE, r); },
         {S_OK, VARIANT_TRUE, {kUnchanged}}, {S_FALSE, VARIANT_FALSE, {kUnchanged}}},
    };
    return rows;
}

// Where a call in an allowed state leads when the row does not name one state.
std::set<LONG> ExpectedStates(const MethodRow& row, LONG state)
{
    const std::string name = row.name;
    if (name == "Environment")
        return {state == 4 ? 6 : 7};
    if (name == "PrepareToReleaseCommunication")  // offline: a connect given up, a disconnect failed
        return state == 12 || state == 10 ? std::set<LONG>{9} : std::set<LONG>{state};
    return {};
}

class StateTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(StateTable, EveryMethodInEveryState)
{
    for (const MethodRow& row : Rows()) {
        for (LONG state = 0; state <= 12; ++state) {
            SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
            DtmUnderTest d;
            d.self->M().connectTimeoutMs = 0;  // the stable-state wait of 10 and 11 ends at once
            // Every state is reached from an environment set, with the worker running.
            ASSERT_EQ(d.state->SetState(4), S_OK);
            VARIANT_BOOL ready = VARIANT_FALSE;
            ASSERT_EQ(CallEnvironment(d, &ready), S_OK);
            ASSERT_EQ(d.state->SetState(static_cast<ULONG>(state)), S_OK);

            VARIANT_BOOL result = 7;  // anything but the two answers
            const HRESULT hr = row.call(d, &result);
            // A disconnect handed to the worker ends on the worker's thread: the state is judged
            // once that change of state has ended, whenever the worker gets to it.
            ASSERT_TRUE(PumpUntil([&] { return state == 11 || d.State() != 11; }))
                << "the worker's disconnect did not end";
            const bool allowed = In(row.allowed, state);
            const Outcome& expected = allowed ? row.inAllowed : row.elsewhere;
            EXPECT_EQ(hr, expected.hr);
            if (std::string(row.name) != "GetFunctions") {
                EXPECT_EQ(result, expected.result);
            }
            std::set<LONG> states = expected.states.empty() ? ExpectedStates(row, state) : expected.states;
            if (In(states, kUnchanged))
                states = {state};
            EXPECT_TRUE(In(states, d.State())) << "left in state " << d.State();
        }
    }
}

TEST_F(StateTable, NullResultPointers)
{
    DtmUnderTest d;
    ScopedBstr text(u"x");
    EXPECT_EQ(d.dtm->Environment(text.Get(), d.container.Get(), nullptr), E_INVALIDARG);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(d.dtm->Environment(nullptr, d.container.Get(), &result), E_INVALIDARG);
    EXPECT_EQ(d.dtm->Environment(text.Get(), nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(d.dtm->InitNew(text.Get(), nullptr), E_POINTER);
    EXPECT_EQ(d.dtm->Config(text.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(d.dtm->SetCommunication(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(d.dtm->PrepareToRelease(nullptr), E_INVALIDARG);
    EXPECT_EQ(d.dtm->PrepareToReleaseCommunication(nullptr), E_INVALIDARG);
    EXPECT_EQ(d.dtm->ReleaseCommunication(nullptr), E_POINTER);
    EXPECT_EQ(d.dtm->PrepareToDelete(nullptr), E_POINTER);
    EXPECT_EQ(d.dtm->SetLanguage(1033, nullptr), E_POINTER);
    EXPECT_EQ(d.dtm->GetFunctions(text.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(d.dtm->InvokeFunctionRequest(text.Get(), text.Get(), nullptr), E_POINTER);
    EXPECT_EQ(d.dtm->PrivateDialogEnabled(VARIANT_TRUE, nullptr), E_INVALIDARG);
    EXPECT_EQ(d.State(), kStateCreated);
}

}  // namespace
}  // namespace k7140::test
