// A DTM of the built module, created by the frame session and given a DP-V1 channel, goes
// online, reads and writes a record of the device, and goes offline.
#include <gtest/gtest.h>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "lib/dtm_life.h"
#include "lib/frame_session.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/persist.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/test_channel.h"
#include "support/test_device.h"
#include "support/worker_notice.h"

namespace k7140::test {
namespace {

template <class Interface>
ComPtr<Interface> Ask(IUnknown* object)
{
    ComPtr<Interface> result;
    object->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

TEST(ModuleDpV1, OnlineReadWriteAndOffline)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(session.RegisterModule(), S_OK);
    ASSERT_EQ(session.CreateDtm(frame::kDtmProgId), S_OK);
    auto dtm = Ask<IDtm>(session.Dtm());
    auto state = Ask<IStateControl>(session.Dtm());
    auto access = Ask<IParameterAccess2>(session.Dtm());
    auto sync = Ask<ISyncDeviceCommunication>(session.Dtm());
    ASSERT_TRUE(dtm && state && access && sync);
    auto current = [&] {
        LONG s = -1;
        state->GetState(&s);
        return s;
    };

    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Ask<IPersistStreamInit>(session.Dtm())->InitNew(), S_OK);
    ASSERT_EQ(dtm->Environment(ScopedBstr(u"TT-7140").Get(), session.Container(), &result), S_OK);
    ASSERT_EQ(dtm->InitNew(ScopedBstr(frame::kK7140DeviceType).Get(), &result), S_OK);
    ASSERT_EQ(dtm->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")).Get(), &result), S_OK);

    TestChannel* channel = nullptr;
    ComPtr<IFdtCommunication> channelObject = TestChannel::Create(&channel);
    TestDevice device;
    device.Serve(*channel, Delivery::Posted);
    device.Record(5, 26) = u"4248000080";  // record 869: out value 50.0, status 128
    device.Record(2, 26) = u"002A";           // a K71.40 by its ids, which the device check reads
    device.Record(2, 27) = u"4B37312E3430";

    ASSERT_EQ(dtm->SetCommunication(channelObject.Get(), &result), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return current() == 12; }));
    ASSERT_TRUE(WorkerToldAll(session.Dtm(), *session.Log()));  // the device check's verdict is in

    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(sync->ReadParameterSync(ScopedVariant(869u), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    ScopedVariant value;
    ASSERT_EQ(access->GetParameterValue(868u, value.Receive()), S_OK);
    EXPECT_EQ(value.Get().fltVal, 50.0f);

    ASSERT_EQ(sync->WriteParameterSync(ScopedVariant(317u), ScopedVariant(u"TT-7140 OUTLET"), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(device.Record(2, 18).substr(0, 28), u"54542D37313430204F55544C4554");

    const std::size_t told = session.Log()->CallsOf("OnPreparedToReleaseCommunication").size();
    ASSERT_EQ(dtm->PrepareToReleaseCommunication(&result), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return session.Log()->CallsOf("OnPreparedToReleaseCommunication").size() > told; }));
    EXPECT_EQ(current(), 9);
    ASSERT_EQ(dtm->ReleaseCommunication(&result), S_OK);
    ASSERT_EQ(dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(session.Log()->OffThreadCalls(), 0u);
    EXPECT_TRUE(session.Log()->InvalidDocuments().empty());

    channel->Forget();
    channelObject.Reset();
    dtm.Reset();
    state.Reset();
    access.Reset();
    sync.Reset();
    session.ReleaseDtm();
    // The worker's last releases reach the frame's thread as messages.
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
