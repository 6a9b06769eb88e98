// The frame's channel components as a DTM meets them through their module: the store as an
// FDT channel collection, and a process channel's PARAMETERS document and persisted state.
#include <gtest/gtest.h>

#include <cstring>

#include "channels/process_channel_control.h"
#include "dataset/persist_stream_bytes.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IChannelSetup.h"
#include "interfaces/IChannelStore.h"
#include "interfaces/IFdtChannelCollection.h"
#include "interfaces/IParameterDocument.h"
#include "platform/automation/enum_variant.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"
#include "support/frame_components.h"

namespace k7140::test {
namespace {

using k7140::testing::Bytes;
using k7140::testing::BytesOf;
using k7140::testing::StreamOf;

class FrameChannels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }

    template <class Interface>
    static ComPtr<Interface> Create(REFCLSID clsid)
    {
        ComPtr<Interface> object;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(object.GetAddressOf())));
        return object;
    }
    // A process channel with a document, a module and a value.
    static ComPtr<IParameterDocument> Channel(const std::u16string& document, LONG module, ULONG value)
    {
        auto channel = Create<IParameterDocument>(CLSID_ProcessChannel);
        ComPtr<IChannelSetup> setup;
        ComPtr<IChannelModule> modules;
        channel->QueryInterface(IID_PPV_ARGS(setup.GetAddressOf()));
        channel->QueryInterface(IID_PPV_ARGS(modules.GetAddressOf()));
        ScopedBstr text(document);
        EXPECT_EQ(S_OK, setup->SetChannelParameters(text.Get(), ScopedVariant(value)));
        EXPECT_EQ(S_OK, modules->SetModuleIndex(module));
        return channel;
    }
    static std::u16string Parameters(IParameterDocument* channel)
    {
        ScopedBstr text;
        EXPECT_EQ(S_OK, channel->GetParameterDocument(text.Receive()));
        return std::u16string(text.View());
    }
};

const std::u16string kDocument = u"<?xml version=\"1.0\"?><FDT a=\"x &amp; y\">\t<B c=\"\u0416\"/>\r\n</FDT>";

TEST_F(FrameChannels, TheStoreIsTheCollectionInTheOrderOfAdding)
{
    auto store = Create<IChannelStore>(CLSID_ChannelStore);
    ComPtr<IFdtChannelCollection> collection;
    ASSERT_EQ(S_OK, store->QueryInterface(IID_PPV_ARGS(collection.GetAddressOf())));
    const std::u16string names[] = {u"zeta", u"alpha", u"mu"};
    for (const std::u16string& name : names) {
        auto channel = Create<IFdtChannel>(CLSID_ProcessChannel);
        ScopedVariant key(name);
        ASSERT_EQ(S_OK, store->Add(channel.Get(), key.AsInput()));
    }
    ScopedVariant twice(u"alpha");
    EXPECT_EQ(E_INVALIDARG, store->Add(Create<IFdtChannel>(CLSID_ProcessChannel).Get(), twice.AsInput()));
    ScopedVariant removed(u"zeta");
    ASSERT_EQ(S_OK, store->Remove(removed.AsInput()));
    EXPECT_EQ(E_INVALIDARG, store->Remove(removed.AsInput()));

    LONG count = 0;
    ASSERT_EQ(S_OK, collection->get_Count(&count));
    EXPECT_EQ(2, count);
    ComPtr<IFdtChannel> byName, byPosition;
    ASSERT_EQ(S_OK, collection->Item(ScopedVariant(u"mu"), byName.GetAddressOf()));
    ASSERT_EQ(S_OK, collection->Item(ScopedVariant(LONG{2}), byPosition.GetAddressOf()));
    EXPECT_EQ(byName.Get(), byPosition.Get());
    ComPtr<IFdtChannel> none;
    EXPECT_EQ(E_INVALIDARG, collection->Item(ScopedVariant(u"zeta"), none.GetAddressOf()));

    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, collection->get__NewEnum(unknown.GetAddressOf()));
    ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_PPV_ARGS(items.GetAddressOf())));
    VARIANT batch[3];
    ULONG fetched = 0;
    ASSERT_EQ(S_FALSE, items->Next(3, batch, &fetched));
    ASSERT_EQ(2u, fetched);
    ScopedVariant first, second;
    first.Reset(batch[0]);
    second.Reset(batch[1]);
    EXPECT_EQ(VT_DISPATCH, first.type());
    ComPtr<IFdtChannel> last;
    second.Get().pdispVal->QueryInterface(IID_PPV_ARGS(last.GetAddressOf()));
    EXPECT_EQ(byName.Get(), last.Get());
    EXPECT_EQ(S_FALSE, items->Skip(1));
    EXPECT_EQ(S_OK, items->Reset());
    EXPECT_EQ(S_OK, items->Skip(2));
}

TEST_F(FrameChannels, AProcessChannelTellsItsValuesAndTakesThemBack)
{
    auto source = Channel(kDocument, 3, 0xFFFFFFFF);
    const std::u16string parameters = Parameters(source.Get());
    EXPECT_EQ(0u, parameters.find(u"<PARAMETERS> \r\n<Parameter \r\n\tid    =\"1\" \r\n\tname  =\"ChannelParameters\" \r\n"
                                  u"\ttype  =\"VT_BSTR\" \r\n\tvalue =\"&lt;?xml version=&quot;1.0&quot;?&gt;"));

    // What the DTM hands back: the prolog and the element as a DOM writes it.
    auto target = Channel(u"<old/>", -1, 0);
    ScopedBstr text(u"<?xml version=\"1.0\"?> \r\n" + parameters);
    ASSERT_EQ(S_OK, target->SetParameterDocument(text.Get()));
    EXPECT_EQ(parameters, Parameters(target.Get()));

    const struct {
        const char* what;
        std::u16string text;
    } refused[] = {
        {"not XML", u"<PARAMETERS>"},
        {"another element", u"<OTHER/>"},
        {"a module index of no number", u"<PARAMETERS><Parameter id=\"2\" type=\"VT_I4\" value=\"two\"/></PARAMETERS>"},
        {"a value beyond 32 bits", u"<PARAMETERS><Parameter id=\"3\" type=\"VT_UI4\" value=\"4294967296\"/></PARAMETERS>"},
    };
    for (const auto& r : refused) {
        ScopedBstr bad(r.text);
        EXPECT_EQ(E_FAIL, target->SetParameterDocument(bad.Get())) << r.what;
        EXPECT_EQ(parameters, Parameters(target.Get())) << r.what;
    }
}

TEST_F(FrameChannels, AProcessChannelReadsExactlyWhatItWrites)
{
    auto source = Channel(kDocument, 2, 42);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, source->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf())));
    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
    std::vector<BYTE> bytes = BytesOf(stream.Get());
    bytes.insert(bytes.end(), {0xAA, 0xBB});  // what follows belongs to the next reader

    auto target = Channel(u"<old/>", 0, 1);
    ComPtr<IPersistStreamInit> loader;
    ASSERT_EQ(S_OK, target->QueryInterface(IID_PPV_ARGS(loader.GetAddressOf())));
    ComPtr<IStream> input = StreamOf(bytes);
    ASSERT_EQ(S_OK, loader->Load(input.Get()));
    EXPECT_EQ(bytes.size() - 2, k7140::testing::PositionOf(input.Get()));
    EXPECT_EQ(Parameters(source.Get()), Parameters(target.Get()));

    // A cut state, a length the stream cannot hold and an odd one are refused and change nothing.
    const std::u16string before = Parameters(target.Get());
    for (std::size_t cut = 0; cut + 2 < bytes.size(); cut += 7)
        EXPECT_NE(S_OK, loader->Load(StreamOf(bytes, cut).Get())) << cut;
    for (const ULONG length : {0x7FFFFFF0u, 5u}) {
        std::vector<BYTE> damaged = bytes;
        std::memcpy(damaged.data() + 4, &length, 4);
        EXPECT_NE(S_OK, loader->Load(StreamOf(damaged).Get())) << length;
    }
    EXPECT_EQ(before, Parameters(target.Get()));
}

}  // namespace
}  // namespace k7140::test
