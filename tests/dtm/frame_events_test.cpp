// IFdtEvents: a change document of another DTM taken over with its parameters and channels,
// and the frame's lock of the data set turned into the editable notification.
#include <gtest/gtest.h>

#include "dtm/data_set_lock.h"
#include "dtm/channel_test_dtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "lib/reentrant_frame.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

using FrameEventsTest = ChannelTest;

constexpr LONG kTagId = 1;

std::u16string TextValue(ChannelDtm& d, LONG id)
{
    ComPtr<IParameterAccess> access;
    d.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    ScopedVariant value;
    access->GetParameterValue(ScopedVariant(id), value.Receive());
    return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"?";
}

HRESULT Tell(ChannelDtm& d, const std::u16string& document)
{
    ScopedBstr tag(u"TT 999"), text(document);
    return d.events->OnParameterChanged(tag.Get(), text.Get());
}

TEST_F(FrameEventsTest, ASecondDtmTakesTheChangeDocumentOfTheFirst)
{
    ChannelDtm source;
    ComPtr<IParameterAccess> access;
    source.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(kTagId), ScopedVariant(u"TT 7 & \"Ofen\"")));
    ASSERT_EQ(S_OK, source.SetModules(
                        u"<ModuleList><Module moduleId=\"2\" config=\"94\"><ChannelList>"
                        u"<DPChannel tag=\"T\" dataType=\"float\" signalType=\"input\"><DpAddress bitLength=\"32\"/></DPChannel>"
                        u"</ChannelList></Module></ModuleList>"));
    source.Add(u"extra & more");
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
    ASSERT_EQ(S_OK, source.persist->Save(stream.Get(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return !source.frame->CallsOf("OnParameterChanged").empty(); }));
    const std::u16string document = source.frame->CallsOf("OnParameterChanged").front().text;
    ASSERT_NE(std::u16string::npos, document.find(u"<ChannelCollection>"));

    ChannelDtm target(kStateConfigured, u"TT 102");
    target.collection->SetChannelFlag(VARIANT_FALSE);
    EXPECT_EQ(S_OK, Tell(target, document));
    EXPECT_EQ(u"TT 7 & \"Ofen\"", TextValue(target, kTagId));
    EXPECT_EQ(source.Names(), target.Names());
    EXPECT_EQ(source.ChannelDocument(u"ChannelId_M0_C0"), target.ChannelDocument(u"ChannelId_M0_C0"));
    // What the frame tells a DTM is not a change of its own to report.
    EXPECT_FALSE(target.self->ChannelsModified());
}

TEST_F(FrameEventsTest, DocumentsThatChangeNothingOrDoNotLoad)
{
    DtmUnderTest early;
    ComPtr<IFdtEvents> events;
    early.dtm->QueryInterface(IID_PPV_ARGS(events.GetAddressOf()));
    ScopedBstr tag(u"TT 1"), text(u"<OnParameterChangedDocument/>");
    EXPECT_EQ(E_POINTER, events->OnParameterChanged(tag.Get(), text.Get()));  // no schema cache yet
    EXPECT_EQ(S_FALSE, events->OnChildParameterChanged(tag.Get()));

    ChannelDtm d;
    const std::vector<std::u16string> names = d.Names();
    EXPECT_EQ(S_OK, Tell(d, u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t \r\n</OnParameterChangedDocument> \r\n"));
    EXPECT_EQ(S_FALSE, Tell(d, u"<OnParameterChangedDocument><PARAMETERS>"));
    // Parameters without channels: the channels stay.
    EXPECT_EQ(S_OK, Tell(d, u"<OnParameterChangedDocument><PARAMETERS><Parameter id=\"1\" type=\"VT_BSTR\" value=\"TT 5\"/>"
                            u"</PARAMETERS></OnParameterChangedDocument>"));
    EXPECT_EQ(u"TT 5", TextValue(d, kTagId));
    EXPECT_EQ(names, d.Names());
}

TEST_F(FrameEventsTest, TheFramesLockOfTheDataSet)
{
    ChannelDtm d;
    ComPtr<IQuortex_6620_Revision_2> own;
    d.dtm->QueryInterface(IID_PPV_ARGS(own.GetAddressOf()));
    ScopedBstr tag(u"TT 101"), holder(u"other");
    d.self->broadcasts.clear();
    ASSERT_EQ(S_OK, d.events->OnLockDataSet(tag.Get(), holder.Get()));
    LONG locked = 0;
    own->GetLockState(&locked);
    EXPECT_EQ(1, locked);
    ASSERT_EQ(1u, d.self->broadcasts.size());
    EXPECT_EQ(VT_I4, d.self->broadcasts[0].first.type());
    EXPECT_EQ(9994, d.self->broadcasts[0].first.Get().lVal);
    EXPECT_EQ(VT_BOOL, d.self->broadcasts[0].second.type());
    EXPECT_EQ(0, d.self->broadcasts[0].second.Get().boolVal);

    // No function of the DTM wants the lock: nothing is asked of the frame.
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(E_POINTER, d.events->OnUnlockDataSet(tag.Get(), holder.Get(), nullptr));
    ASSERT_EQ(S_OK, d.events->OnUnlockDataSet(tag.Get(), holder.Get(), &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    own->GetLockState(&locked);
    EXPECT_EQ(0, locked);
    EXPECT_TRUE(d.frame->CallsOf("LockDataSet").empty());
    EXPECT_EQ(1u, d.self->broadcasts.size());

    // An open function takes the lock again when the frame grants it, and its views learn it; a
    // failed request is a refusal for them. A lock the DTM holds still is not asked for again:
    // its views may edit again.
    const struct {
        const char* name;
        DataSetLock before;
        frame::LockAnswer answer;
        HRESULT expected;
        std::size_t lockCalls;
        bool held;
    } cases[] = {
        {"granted", DataSetLock::Free, {S_OK, true}, S_OK, 1, true},
        {"refused", DataSetLock::Free, {S_OK, false}, S_OK, 1, false},
        {"failed", DataSetLock::Free, {E_ACCESSDENIED, true}, E_ACCESSDENIED, 1, false},
        {"held still", DataSetLock::Held, {S_OK, false}, S_OK, 0, true},
    };
    d.self->openFunctions = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.frameSide->Settings().lock = c.answer;
        d.self->M().dataSetLock = c.before;
        d.self->broadcasts.clear();
        const std::size_t lockCalls = d.frame->CallsOf("LockDataSet").size();
        result = VARIANT_TRUE;
        EXPECT_EQ(c.expected, d.events->OnUnlockDataSet(tag.Get(), holder.Get(), &result));
        EXPECT_EQ(SUCCEEDED(c.expected) ? VARIANT_TRUE : VARIANT_FALSE, result);
        ASSERT_EQ(d.frame->CallsOf("LockDataSet").size(), lockCalls + c.lockCalls);
        if (c.lockCalls > 0) {
            EXPECT_EQ(u"TT 101", d.frame->CallsOf("LockDataSet").back().systemTag);
        }
        EXPECT_EQ(c.held, DataSetLockHeld(d.self->M()));
        ASSERT_EQ(1u, d.self->broadcasts.size());
        EXPECT_EQ(c.held ? 1 : 0, d.self->broadcasts[0].second.Get().boolVal);  // 1, not -1
    }

    // The last function's view closes while the frame grants the lock (the frame's loop runs in
    // that call), finding no lock to give back: the lock goes back at once, and nobody is told;
    // a parameter document stored under the lock keeps it.
    d.frameSide->Settings().lock = {S_OK, true};
    auto reentrancy = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    reentrancy->atCallback = [&](frame::Callback kind, unsigned) {
        if (kind == frame::Callback::Lock)
            d.self->openFunctions = 0;
    };
    for (const unsigned documents : {0u, 1u}) {
        SCOPED_TRACE(documents);
        d.self->openFunctions = 1;
        d.self->M().dataSetLock = DataSetLock::Free;
        d.self->M().documentLocks = documents;
        d.self->broadcasts.clear();
        d.frameSide->Settings().reentrancy = reentrancy;
        const std::size_t unlocks = d.frame->CallsOf("UnlockDataSet").size();
        result = VARIANT_FALSE;
        EXPECT_EQ(S_OK, d.events->OnUnlockDataSet(tag.Get(), holder.Get(), &result));
        d.frameSide->Settings().reentrancy.reset();
        EXPECT_EQ(VARIANT_TRUE, result);
        EXPECT_EQ(DataSetLockHeld(d.self->M()), documents > 0);
        EXPECT_EQ(d.frame->CallsOf("UnlockDataSet").size(), unlocks + (documents > 0 ? 0 : 1));
        EXPECT_TRUE(d.self->broadcasts.empty());
    }
    d.self->M().documentLocks = 0;
}

}  // namespace
}  // namespace k7140::test
