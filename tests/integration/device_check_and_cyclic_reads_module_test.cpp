// The built module against the frame's DP-V1 channel and the simulated K71.40: after every
// connection the DTM checks the device (a K71.40 is accepted without a word; another device
// takes it offline with a warning in the frame's dialog), and a page's cyclic reads reach the
// device while online and not once it has gone offline. (The period of the reads is counted
// by the worker's ticks: tests/dtm/cyclic_reads_test.cpp pins it tick by tick.)
#include <gtest/gtest.h>

#include <algorithm>

#include "integration/stand_in_page.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "lib/record_address.h"
#include "lib/stand_in_user_interface.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace {

using k7140::test::OpenReadingPage;
using k7140::test::ReleasePage;

using k7140::test::PumpUntil;

// The Physical Block's identification records, as the transmitter places them.
constexpr ULONG kReadManufacturerId = 343;
constexpr ULONG kReadDeviceId = 345;
constexpr ULONG kReadPrimaryValue = 418;

class DeviceCheckThroughTheModule : public ::testing::Test {
protected:
    void Start(const frame::TransmitterOptions& options)
    {
        ASSERT_EQ(S_OK, session_.RegisterModule());
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.dialogButton = u"buttonOk";
        configured_ = std::make_unique<frame::ConfiguredDtm>(u"TT 4711", u"planningEngineer", settings);
        ASSERT_EQ(S_OK, configured_->Configured());
        ASSERT_EQ(S_OK, session_.MakeChannel(options, configured_->Dtm()));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(configured_->Dtm(), frame::kTransmitterStationAddress));
        dtm_ = configured_->As<IDtm>();
    }
    void TearDown() override
    {
        ReleasePage(page_);
        dtm_.Reset();
        if (session_.Channel() != nullptr)
            session_.Channel()->CloseAll();
        configured_.reset();
    }
    LONG State() const { return configured_->State(); }
    // SetCommunication, whose connect runs on; the DTM is online (12) once it is answered.
    bool Connect()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        return dtm_->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done) == S_OK &&
               done == VARIANT_TRUE;
    }
    bool Online() { return Connect() && PumpUntil([&] { return State() == 12; }); }
    // The reads of one record the channel has seen, by where the record lives.
    std::vector<frame::ChannelRequest> ReadsOf(ULONG record)
    {
        const auto [slot, index] = Place(record);
        std::vector<frame::ChannelRequest> reads;
        for (const frame::ChannelRequest& request : session_.Channel()->Requests())
            if (request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                request.fields->slot == slot && request.fields->index == index)
                reads.push_back(request);
        return reads;
    }
    std::pair<BYTE, BYTE> Place(ULONG record)
    {
        ScopedVariant address;
        configured_->As<IParameterAccess2>()->GetParameterAddress(ScopedVariant(record).Get(), address.Receive());
        const auto read = frame::ReadRecordAddress(address.Get().bstrVal);
        for (const frame::BlockPlacement& block : frame::kK7140Blocks)
            if (read && block.blockClass == read->blockClass && block.instance == read->instance)
                return {block.slot, static_cast<BYTE>(block.firstIndex + read->index)};
        return {0, 0};
    }
    // The device check has read both records and given its verdict: the worker gives it after
    // its last read, so a notice asked of it then comes after the verdict.
    bool Checked()
    {
        return PumpUntil([&] { return !ReadsOf(kReadDeviceId).empty() && session_.Channel()->PendingInvokeIds() == 0; }) &&
               k7140::test::WorkerToldAll(configured_->Dtm(), *configured_->Log(), u"checked");
    }
    std::vector<frame::RecordedCall> Dialogs() const { return configured_->Log()->CallsOf("UserDialog"); }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::unique_ptr<frame::ConfiguredDtm> configured_;
    ComPtr<IDtm> dtm_;
    ComPtr<IUnknown> page_;
};

TEST_F(DeviceCheckThroughTheModule, AK7140IsAcceptedWithoutAWord)
{
    Start({});
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Checked());
    EXPECT_EQ(ReadsOf(kReadManufacturerId).size(), 1u);
    EXPECT_EQ(State(), 12);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(DeviceCheckThroughTheModule, AnotherDeviceTakesTheDtmOfflineWithAWarningNamingIt)
{
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    Start(options);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Dialogs().empty(); }));
    const std::u16string warning = Dialogs()[0].text;
    EXPECT_NE(warning.find(u"The connected device '" + Utf8ToWide(frame::kForeignDeviceId)), std::u16string::npos);
    EXPECT_NE(warning.find(u"is not supported by this DTM.&#10;&#10;Communication aborted."), std::u16string::npos);
    EXPECT_NE(warning.find(u"title=\"Connecting\""), std::u16string::npos);
    EXPECT_TRUE(configured_->Log()->InvalidDocuments().empty());
    EXPECT_EQ(configured_->Log()->OffThreadCalls(), 0u);
}

TEST_F(DeviceCheckThroughTheModule, IdRecordsOfOtherLengthsAreReadWhole)
{
    // A 256-byte device id is read whole (and refused: it is not a K71.40); one of 257 bytes
    // gives no verdict, and the DTM goes offline telling the user that the device could not
    // be identified.
    Start({});
    const auto [slot, index] = Place(kReadDeviceId);
    ASSERT_TRUE(session_.Transmitter()->SetRecordBytes(slot, index, std::vector<BYTE>(257, 'K')));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Dialogs().empty(); }));
    EXPECT_EQ(ReadsOf(kReadDeviceId).size(), 1u);
    EXPECT_NE(Dialogs()[0].text.find(u"The connected device could not be identified."), std::u16string::npos);
    EXPECT_NE(Dialogs()[0].text.find(u"title=\"Connecting\""), std::u16string::npos);

    ASSERT_TRUE(k7140::test::WorkerToldAll(configured_->Dtm(), *configured_->Log()));
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->ReleaseCommunication(&done), S_OK);
    ASSERT_EQ(State(), 8);
    ASSERT_TRUE(session_.Transmitter()->SetRecordBytes(slot, index, std::vector<BYTE>(256, 'K')));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && Dialogs().size() == 2; }));
    EXPECT_NE(Dialogs()[1].text.find(u"'" + std::u16string(256, u'K') + u"'"), std::u16string::npos);
}

TEST_F(DeviceCheckThroughTheModule, APagesCyclicReadComesWhileOnlineAndNotOnceOffline)
{
    Start({});
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Checked());
    ASSERT_EQ(OpenReadingPage(dtm_.Get(), u"0C5A6B7D-1E2F-4A3B-9C4D-5E6F7A8B9C0D", {{kReadPrimaryValue, 2000}}, &page_),
              S_OK);
    ASSERT_TRUE(PumpUntil([&] { return ReadsOf(kReadPrimaryValue).size() == 4; }));
    // The page was told to show the primary value (417) again after each read.
    ComPtr<IDtmActiveXControl> control;
    ASSERT_EQ(page_.As(&control), S_OK);
    const auto& heard = static_cast<frame::StandInUserInterface*>(control.Get())->Heard();
    const auto shown = std::count_if(heard.begin(), heard.end(), [](const frame::HeardCall& call) {
        return call.method == "HostNotify" && call.code == 9986 &&
               call.text.starts_with(u"417, ");
    });
    EXPECT_GE(shown, 3);

    // Leaving state 12 stops the worker's tick: a tick that had begun finds the DTM offline.
    // Once the worker has told all it had, no read has been asked for since.
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    const std::size_t offlineReads = ReadsOf(kReadPrimaryValue).size();
    ASSERT_TRUE(PumpUntil([&] { return State() == 9; }));
    ASSERT_TRUE(k7140::test::WorkerToldAll(configured_->Dtm(), *configured_->Log()));
    EXPECT_EQ(ReadsOf(kReadPrimaryValue).size(), offlineReads);
}

}  // namespace
