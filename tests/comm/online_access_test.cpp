// IOnlineParameterAccess through the test channel: a record read online is handed to the
// reader and nothing of it reaches the data set, its flags or the pages; the communication
// error of an earlier answer is gone before the read; a carried parameter is not read online.
#include "comm/comm_test_dtm.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "lib/frame_container.h"
#include "lib/stand_in_user_interface.h"
#include "xml/variant_equal.h"

namespace k7140::test {
namespace {

constexpr ULONG kTag = 317;
constexpr ULONG kReadTag = 318;

class OnlineAccess : public CommunicationTest {
protected:
    IOnlineParameterAccess* Online() { return static_cast<IOnlineParameterAccess*>(self); }
    ScopedVariant Value(ULONG id)
    {
        ScopedVariant value;
        Access()->GetParameterValue(id, value.Receive());
        return value;
    }
};

TEST_F(OnlineAccess, ARecordReadOnlineIsHandedBackAndLeavesTheDataSetFlagsAndPagesAlone)
{
    ComPtr<IUnknown> page;
    frame::StandInSettings settings;
    settings.registrationFlags = 1;
    ASSERT_EQ(frame::StandInUserInterface::Create(settings, page.GetAddressOf()), S_OK);
    ASSERT_EQ(static_cast<IUserInterfaceRegistry*>(self)->RegisterUserInterface(ScopedBstr(u"PAGE").Get(), page.Get(), 1),
              S_OK);
    ComPtr<IDtmActiveXControl> control;
    page.As(&control);
    const auto* standIn = static_cast<frame::StandInUserInterface*>(control.Get());

    GoOnline();
    ReadDirectory();
    const ScopedVariant tagBefore = Value(kTag);
    const DWORD flagsBefore = self->Flags(kTag);
    const DWORD recordFlagsBefore = self->Flags(kReadTag);
    const std::size_t heard = standIn->Heard().size();
    device.Record(2, 18) = u"544F2D6F6E6C696E65" + std::u16string(46, u'0');  // "TO-online", 32 bytes
    self->M().lastCommunicationError = u"<fdt:CommunicationError descriptor=\"earlier\"/>";

    ScopedVariant bytes;
    ASSERT_EQ(Online()->ReadOnlineValue(ScopedVariant(kReadTag), bytes.Receive()), S_OK);
    EXPECT_EQ(HexOf(bytes), device.Record(2, 18));
    EXPECT_FALSE(self->M().lastCommunicationError.has_value());
    EXPECT_TRUE(IsVariantEqual(Value(kTag), tagBefore));
    EXPECT_EQ(self->Flags(kTag), flagsBefore);
    EXPECT_EQ(self->Flags(kReadTag), recordFlagsBefore);
    EXPECT_EQ(standIn->Heard().size(), heard);  // no page was told anything

    static_cast<IUserInterfaceRegistry*>(self)->UnregisterUserInterface(ScopedBstr(u"PAGE").Get());
}

TEST_F(OnlineAccess, ACarriedParameterIsNotReadOnlineNorAnythingOffline)
{
    ScopedVariant value;
    EXPECT_EQ(Online()->ReadOnlineValue(ScopedVariant(kReadTag), value.Receive()), E_FAIL);  // offline
    EXPECT_EQ(self->Flags(kReadTag) & 0x200, 0u);
    GoOnline();
    ReadDirectory();
    const std::size_t requests = channel->Requests().size();
    EXPECT_EQ(Online()->ReadOnlineValue(ScopedVariant(kTag), value.Receive()), E_FAIL);
    EXPECT_EQ(Online()->WriteOnlineValue(ScopedVariant(kTag), ScopedVariant(u"TT")), E_FAIL);
    EXPECT_EQ(channel->Requests().size(), requests);
    EXPECT_EQ(self->Flags(kTag) & 0x200, 0u);
}

}  // namespace
}  // namespace k7140::test
