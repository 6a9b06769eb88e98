// The online compare and the device status against the simulated K71.40: equal after an
// upload, not equal at the first static record that differs, a dynamic record never counted,
// the frame's communication error taken over, and every document valid against the frame's
// schemas. IDtmOnlineDiagnosis is not in the DTM's interface map: the test asks its object.
#include "integration/online_module.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "lib/dpv1_documents.h"

namespace k7140::test {
namespace {

constexpr ULONG kTag = 317;
constexpr ULONG kReadTag = 318;
constexpr ULONG kPrimaryValue = 417;

class OnlineCompare : public OnlineModule {
protected:
    void SetUp() override
    {
        StartOnline(u"planningEngineer", {}, true);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(access_->UploadDataSet(ScopedBstr(u"").Get(), &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
        ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    }
    IDtmOnlineDiagnosis* Diagnosis() { return static_cast<IDtmOnlineDiagnosis*>(self_); }
    bool Closed() const
    {
        const auto progress = Log()->CallsOf("OnProgress");
        return !progress.empty() && progress.back().text.empty() && progress.back().arguments[3] == "FALSE";
    }
    // The compare's document, checked against the frame's schemas, and its result element.
    std::u16string CompareResult(HRESULT expected = S_OK)
    {
        ScopedBstr document;
        EXPECT_EQ(Diagnosis()->Compare(document.Receive()), expected);
        if (expected != S_OK)
            return {};
        const frame::DocumentCheck check =
            configured_->Frame().CheckReturnedDocument("IDtmOnlineDiagnosis", "Compare", document.Get());
        EXPECT_TRUE(check.Valid()) << check.ErrorText();
        EXPECT_TRUE(PumpUntil([&] { return Closed(); }));  // every way out closes the display
        if (auto flag = frame::SelectText(document.View(), u"FDT/CompareResult/@statusFlag"))
            return *flag;
        if (auto error = frame::SelectText(document.View(), u"FDT/fdt:CommunicationError/@communicationError"))
            return u"communicationError " + *error;
        if (auto descriptor = frame::SelectText(document.View(), u"FDT/fdt:CommunicationError/@descriptor"))
            return u"the frame's error: " + *descriptor;
        return u"(none)";
    }
    std::u16string Status()
    {
        ScopedBstr document;
        EXPECT_EQ(Diagnosis()->GetDeviceStatus(document.Receive()), S_OK);
        const frame::DocumentCheck check =
            configured_->Frame().CheckReturnedDocument("IDtmOnlineDiagnosis", "GetDeviceStatus", document.Get());
        EXPECT_TRUE(check.Valid()) << check.ErrorText();
        return frame::SelectText(document.View(), u"FDT/DtmDeviceStatus/@fdt:statusFlag").value_or(u"(none)");
    }
};

TEST_F(OnlineCompare, ADeviceHoldingTheDataSetIsEqualAndItsStatusOk)
{
    const std::size_t from = Channel().Requests().size();
    EXPECT_EQ(CompareResult(), u"equal");
    // Every static record read once, nothing written, the data set untouched.
    EXPECT_GT(TransactionCount(frame::Dpv1Element::ReadRequest, from), 150u);
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::WriteRequest, from), 0u);
    EXPECT_TRUE(Requests(418, from).empty());  // the primary value is no configuration value
    EXPECT_EQ(Status(), u"ok");
    EXPECT_FALSE(Requests(418, from).empty());  // the status reads every record
}

TEST_F(OnlineCompare, AChangedStaticRecordIsNotEqualAndEndsTheCompare)
{
    ASSERT_TRUE(Device().SetElementText(kTag, "TT-changed on site"));
    const std::size_t from = Channel().Requests().size();
    EXPECT_EQ(CompareResult(), u"notEqual");
    // The tag's record was the last one read.
    ASSERT_EQ(Requests(kReadTag, from).size(), 1u);
    const auto last = Channel().Requests().back();
    EXPECT_EQ(std::make_pair(last.fields->slot, last.fields->index), Place(kReadTag));
    EXPECT_NE(std::u16string(Value(kTag).Get().bstrVal).substr(0, 10), u"TT-changed");
}

TEST_F(OnlineCompare, AChangedDynamicValueDoesNotCount)
{
    ASSERT_TRUE(Device().SetElementFloat(kPrimaryValue, 99.5f));
    EXPECT_EQ(CompareResult(), u"equal");
}

TEST_F(OnlineCompare, ALongerRecordIsNotEqual)
{
    const auto [slot, index] = Place(kReadTag);
    Channel().AddFault(
        frame::ChannelFault(frame::RequestKind::Read).At(slot, index).ChangeLength(frame::AnswerChange::LengthenRecord, 2));
    EXPECT_EQ(CompareResult(), u"notEqual");
}

TEST_F(OnlineCompare, TheFramesCommunicationErrorIsTheResultAndTheRecordsAfterItAreNotRead)
{
    // The fifth record compared answers with the frame's own error element.
    const std::size_t before = Channel().Requests().size();
    EXPECT_EQ(CompareResult(), u"equal");
    std::vector<frame::ChannelRequest> compared;
    const auto all = Channel().Requests();
    for (std::size_t i = before; i < all.size(); ++i)
        if (all[i].fields && all[i].fields->element == frame::Dpv1Element::ReadRequest && !IsDirectory(*all[i].fields))
            compared.push_back(all[i]);
    ASSERT_GE(compared.size(), 6u);
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read)
                           .At(compared[4].fields->slot, compared[4].fields->index)
                           .Answer(frame::AnswerChange::CommunicationError));
    const std::size_t from = Channel().Requests().size();
    const std::u16string result = CompareResult();
    const std::u16string frameError =
        frame::SelectText(Channel().Answers().back().document, u"FDT/fdt:CommunicationError/@descriptor").value_or(u"?");
    EXPECT_EQ(result, u"the frame's error: " + frameError);
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 5u);

    // A failed read without the frame's element: the DTM's own.
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).AnswerError({0x80, 0xB0, 0x00}));
    EXPECT_EQ(CompareResult(), u"communicationError dtmSpecific");
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).AnswerError({0x80, 0xB0, 0x00}));
    EXPECT_EQ(Status(), u"error");
}

TEST_F(OnlineCompare, OutsideTheOnlineStatesThereIsNoDocumentAndNotOnlineAfterTheWaitsIsTheDtmsError)
{
    ASSERT_TRUE(GoOffline());
    ASSERT_EQ(State(), 8);
    ScopedBstr document;
    EXPECT_EQ(Diagnosis()->Compare(document.Receive()), S_FALSE);
    EXPECT_EQ(Diagnosis()->GetDeviceStatus(document.Receive()), S_FALSE);
    EXPECT_EQ(Diagnosis()->Compare(nullptr), E_INVALIDARG);
    EXPECT_EQ(Diagnosis()->GetDeviceStatus(nullptr), E_POINTER);

    // Communication set but the connect refused: not online after the waits.
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 12; }));
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Call(frame::CallOutcome::Refused));
    EXPECT_EQ(CompareResult(), u"communicationError dtmSpecific");
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Call(frame::CallOutcome::Refused));
    EXPECT_EQ(Status(), u"error");
}

}  // namespace
}  // namespace k7140::test
