// A DTM with the frame's channel components, taken to a state by the calls a frame makes, with
// its channel interfaces in reach; and test channel classes registered in the process for the
// channels the frame's components never are (no IChannelObject, no IFdtChannel, a state that
// fails to save or load).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/process_channel_control.h"
#include "dtm/state_test_dtm.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IModuleConfiguration.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

namespace k7140::test {

inline std::u16string ProcessChannelClsid() { return u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC"; }

// The frame's thread: a single-threaded apartment for the test's life.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

struct ChannelDtm : DtmUnderTest {
    // New data set (IPersistStreamInit::InitNew), then as far as `target`: 6 Environment,
    // 7 InitNew, 8 Config (operator). Any other target stays at 4.
    explicit ChannelDtm(LONG target = kStateConfigured, const char16_t* tag = u"TT 101")
    {
        dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(lookup.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(channels.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(collection.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(modules.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(events.GetAddressOf()));
        EXPECT_EQ(S_OK, persist->InitNew());
        Advance(target, tag);
    }

    void Advance(LONG target, const char16_t* tag = u"TT 101")
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (State() == kStateNewDataSet || State() == kStateLoaded) {
            if (target < kStateEnvironmentSet)
                return;
            ScopedBstr systemTag(tag);
            ASSERT_EQ(S_OK, dtm->Environment(systemTag.Get(), container.Get(), &ok));
        }
        if (State() == kStateEnvironmentSet && target >= kStateDataComplete) {
            ScopedBstr type(kDeviceType);
            ASSERT_EQ(S_OK, dtm->InitNew(type.Get(), &ok));
        }
        if (State() == kStateDataComplete && target >= kStateConfigured) {
            ScopedBstr user(UserInformation(u"operator"));
            ASSERT_EQ(S_OK, dtm->Config(user.Get(), &ok));
        }
    }

    HRESULT Add(const std::u16string& name, const std::u16string& clsid = ProcessChannelClsid())
    {
        ScopedBstr n(name), c(clsid);
        VARIANT_BOOL added = VARIANT_FALSE;
        const HRESULT hr = lookup->AddChannel(n.Get(), c.Get(), &added);
        lastAdded = added;
        return hr;
    }
    HRESULT Remove(const std::u16string& name)
    {
        ScopedBstr n(name);
        lastRemoved = VARIANT_FALSE;
        return lookup->RemoveChannel(n.Get(), &lastRemoved);
    }
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const ChannelEntry& entry : self->ListedChannels())
            names.push_back(entry.name);
        return names;
    }
    ComPtr<IUnknown> Object(const std::u16string& name)
    {
        ScopedVariant key(std::u16string_view{name});
        ComPtr<IUnknown> object;
        control->GetChannelObject(key.AsInput(), object.GetAddressOf());
        return object;
    }
    // The frame's control of a process channel of the DTM.
    ComPtr<frame::IProcessChannelControl> Channel(const std::u16string& name)
    {
        ComPtr<frame::IProcessChannelControl> channel;
        if (auto object = Object(name))
            object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf()));
        return channel;
    }
    // What the DTM told the channel, one call a line.
    std::u16string Calls(const std::u16string& name)
    {
        ScopedBstr calls;
        if (auto channel = Channel(name))
            channel->GetCalls(calls.Receive());
        return std::u16string(calls.View());
    }
    std::u16string ChannelDocument(const std::u16string& name)
    {
        ComPtr<IFdtChannel> channel;
        ScopedBstr document;
        if (auto object = Object(name); object && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf()))))
            channel->GetChannelParameters(nullptr, nullptr, document.Receive());
        return std::u16string(document.View());
    }
    std::u16string Collection()
    {
        ScopedBstr text;
        EXPECT_EQ(S_OK, collection->GetChannelCollection(text.Receive()));
        return std::u16string(text.View());
    }
    HRESULT SetModules(const std::u16string& configuration)
    {
        ScopedBstr text(configuration);
        return modules->SetModuleConfiguration(text.Get());
    }
    size_t SaveRequests() const { return frame->CallsOf("SaveRequest").size(); }

    ComPtr<IPersistStreamInit> persist;
    ComPtr<IChannelLookup> lookup;
    ComPtr<IChannelControl> control;
    ComPtr<IDtmChannel> channels;
    ComPtr<IChannelCollection> collection;
    ComPtr<IModuleConfiguration> modules;
    ComPtr<IFdtEvents> events;
    VARIANT_BOOL lastAdded = VARIANT_FALSE;
    VARIANT_BOOL lastRemoved = VARIANT_FALSE;
};

// Test channels the frame's components never are, each kind under a class id of its own.
enum class TestChannelKind { WithoutChannelObject, WithoutFdtChannel, FailingSave, FailingLoad };

inline constexpr CLSID kTestChannelClasses[] = {
    MakeGuid("{0C0E5B1A-7A61-4D35-9A0B-6B1B3E7A0001}"),
    MakeGuid("{0C0E5B1A-7A61-4D35-9A0B-6B1B3E7A0002}"),
    MakeGuid("{0C0E5B1A-7A61-4D35-9A0B-6B1B3E7A0003}"),
    MakeGuid("{0C0E5B1A-7A61-4D35-9A0B-6B1B3E7A0004}"),
};
inline std::u16string TestChannelClsid(TestChannelKind kind)
{
    OLECHAR text[39];
    StringFromGUID2(kTestChannelClasses[static_cast<int>(kind)], text, 39);
    return std::u16string(text + 1, 36);
}

class TestChannel : public ComObjectRoot,
                    public DispatchImpl<IFdtChannel>,
                    public DispatchImpl<IChannelObject>,
                    public IPersistStreamInit {
public:
    explicit TestChannel(TestChannelKind kind) : kind_(kind) {}

    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetActiveConnections(VARIANT* count) override
    {
        count->vt = VT_UI4;
        count->ulVal = 0;
        return S_OK;
    }
    HRESULT SetOwner(IUnknown*) override { return S_OK; }
    HRESULT SetContainer(IUnknown*) override { return S_OK; }
    HRESULT SetName(BSTR) override { return S_OK; }
    HRESULT CanRelease(VARIANT_BOOL* ok) override
    {
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT CheckReady() override { return S_OK; }
    HRESULT Notify(VARIANT, VARIANT) override { return S_OK; }
    HRESULT Execute(VARIANT, VARIANT) override { return S_OK; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_FALSE; }
    // Its state is one 4-byte word.
    HRESULT Load(IStream* stream) override
    {
        ULONG word = 0, read = 0;
        stream->Read(&word, sizeof word, &read);
        return kind_ == TestChannelKind::FailingLoad ? E_FAIL : S_OK;
    }
    HRESULT Save(IStream* stream, BOOL) override
    {
        if (kind_ == TestChannelKind::FailingSave)
            return STG_E_MEDIUMFULL;
        const ULONG word = 0x54455354;
        ULONG written = 0;
        return stream->Write(&word, sizeof word, &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }

private:
    TestChannelKind kind_;
};

// A test channel answers the interfaces of its kind.
template <TestChannelKind Kind>
class KindOfTestChannel : public TestChannel {
public:
    KindOfTestChannel() : TestChannel(Kind) {}
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = KindOfTestChannel;
        static constexpr InterfaceMapEntry all[] = {
            InterfaceEntry<T, IChannelObject>(), InterfaceEntry<T, IFdtChannel>(), InterfaceEntry<T, IPersistStreamInit>()};
        if constexpr (Kind == TestChannelKind::WithoutChannelObject)
            return std::span<const InterfaceMapEntry>(all).subspan(1);
        else if constexpr (Kind == TestChannelKind::WithoutFdtChannel) {
            static constexpr InterfaceMapEntry some[] = {InterfaceEntry<T, IChannelObject>(),
                                                         InterfaceEntry<T, IPersistStreamInit>()};
            return some;
        } else {
            return all;
        }
    }
};

// Registers the test channel classes in the process for its life.
class TestChannelClasses {
public:
    TestChannelClasses()
    {
        Register<TestChannelKind::WithoutChannelObject>();
        Register<TestChannelKind::WithoutFdtChannel>();
        Register<TestChannelKind::FailingSave>();
        Register<TestChannelKind::FailingLoad>();
    }
    ~TestChannelClasses()
    {
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
    }

private:
    template <TestChannelKind Kind>
    class Factory final : public ClassFactoryBase {
    public:
        HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
        {
            return ComObject<KindOfTestChannel<Kind>>::CreateInstance(riid, object);
        }
        HRESULT LockServer(BOOL) override { return S_OK; }
    };
    template <TestChannelKind Kind>
    void Register()
    {
        ComPtr<IClassFactory> factory(new Factory<Kind>());
        DWORD cookie = 0;
        EXPECT_EQ(S_OK, CoRegisterClassObject(kTestChannelClasses[static_cast<int>(Kind)], factory.Get(),
                                              CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
        cookies_.push_back(cookie);
    }

    std::vector<DWORD> cookies_;
};

}  // namespace k7140::test
