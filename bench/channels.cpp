// The DTM's process channels: saving and loading the project stream of a configured DTM with
// its four channels (a frame opens hundreds of DTMs with a project), and taking a DTM's own
// channel collection back from the frame, which must grow with the number of channels and no
// faster (the 200-channel run against the 100-channel one, measured side by side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IDtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

#include "frame_channels.h"
#include "smoke.h"

namespace {

// A DTM taken to state 8 by the frame: Config adds its four configured process channels.
struct ConfiguredDtm {
    explicit ConfiguredDtm(int extraChannels = 0)
    {
        CoInitialize(nullptr);
        bench::UseFrameChannels();
        frame::FrameSettings settings;
        const std::string folder = K7140_SCHEMA_DIR;
        settings.schemaPath = std::u16string(folder.begin(), folder.end());
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()),
                                                         std::make_shared<frame::CallLog>(), settings);
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
        dtm.As(&persist);
        persist->InitNew();
        VARIANT_BOOL ok = VARIANT_FALSE;
        const ScopedBstr tag(u"TT 101"), type(frame::kK7140DeviceType), user(frame::UserInformationDocument(u"operator"));
        dtm->Environment(tag.Get(), container.Get(), &ok);
        dtm->InitNew(type.Get(), &ok);
        dtm->Config(user.Get(), &ok);
        ComPtr<IChannelLookup> lookup;
        dtm.As(&lookup);
        const ScopedBstr clsid(u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC");
        for (int i = 0; i < extraChannels; ++i) {
            const std::string name = "Channel " + std::to_string(i);
            const ScopedBstr text(std::u16string(name.begin(), name.end()));
            VARIANT_BOOL added = VARIANT_FALSE;
            lookup->AddChannel(text.Get(), clsid.Get(), &added);
        }
        ok_ = ok == VARIANT_TRUE;
    }
    ~ConfiguredDtm()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        dtm->PrepareToRelease(&ok);
    }
    bool Ok() const { return ok_; }

    ComPtr<IFdtContainer> container;
    ComPtr<IDtm> dtm;
    ComPtr<IPersistStreamInit> persist;

private:
    bool ok_ = false;
};

void BM_SaveStreamWithChannels(benchmark::State& state)
{
    ConfiguredDtm d;
    if (!d.Ok()) {
        state.SkipWithError("the DTM was not configured");
        return;
    }
    for (auto _ : state) {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        if (d.persist->Save(stream.Get(), TRUE) != S_OK)
            state.SkipWithError("save failed");
    }
    state.counters["limit_us"] = 2000;
}
BENCHMARK(BM_SaveStreamWithChannels)->Unit(benchmark::kMicrosecond);

void BM_LoadStreamWithChannels(benchmark::State& state)
{
    ComPtr<IStream> saved;
    CreateStreamOnHGlobal(nullptr, TRUE, saved.GetAddressOf());
    {
        ConfiguredDtm d;
        if (!d.Ok() || d.persist->Save(saved.Get(), TRUE) != S_OK) {
            state.SkipWithError("nothing to load");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IUnknown> dtm;
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
        ComPtr<IPersistStreamInit> persist;
        dtm.As(&persist);
        saved->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        state.ResumeTiming();
        if (persist->Load(saved.Get()) != S_OK)
            state.SkipWithError("load failed");
        state.PauseTiming();
        persist.Reset();
        dtm.Reset();
        state.ResumeTiming();
    }
    state.counters["limit_us"] = 2000;
}
BENCHMARK(BM_LoadStreamWithChannels)->Unit(benchmark::kMicrosecond);

// The DTM's own collection with every channel: what the frame hands back when nothing changed.
ScopedBstr OwnCollection(ConfiguredDtm& d, ComPtr<IChannelCollection>* collection)
{
    d.dtm.As(collection);
    (*collection)->SetChannelFlag(VARIANT_TRUE);
    ScopedBstr text;
    (*collection)->GetChannelCollection(text.Receive());
    return text;
}

void BM_SetOwnChannelCollection(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    ConfiguredDtm d(channels - 4);
    ComPtr<IChannelCollection> collection;
    const ScopedBstr text = OwnCollection(d, &collection);
    for (auto _ : state)
        if (collection->SetChannelCollection(text.Get()) != S_OK)
            state.SkipWithError("the collection was not taken");
    state.counters["channels"] = channels;
}
BENCHMARK(BM_SetOwnChannelCollection)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two sizes side by side, so that the ratio does not depend on the order of runs.
void BM_SetOwnChannelCollectionGrowth(benchmark::State& state)
{
    ConfiguredDtm small(100 - 4);
    ConfiguredDtm large(200 - 4);
    ComPtr<IChannelCollection> smallCollection, largeCollection;
    const ScopedBstr smallText = OwnCollection(small, &smallCollection);
    const ScopedBstr largeText = OwnCollection(large, &largeCollection);
    for (auto _ : state)
        benchmark::DoNotOptimize(largeCollection->SetChannelCollection(largeText.Get()));
    // Rounds of both, the quickest of each: other work on the machine only ever slows a run.
    double smallSeconds = 1e9, largeSeconds = 1e9;
    for (int round = 0, rounds = bench::Sized(20, 1); round < rounds; ++round) {
        smallSeconds = std::min(smallSeconds, Seconds([&] { smallCollection->SetChannelCollection(smallText.Get()); }));
        largeSeconds = std::min(largeSeconds, Seconds([&] { largeCollection->SetChannelCollection(largeText.Get()); }));
    }
    state.counters["ratio_200_to_100"] = largeSeconds / smallSeconds;
    state.counters["limit"] = 2.5;
}
BENCHMARK(BM_SetOwnChannelCollectionGrowth)->Unit(benchmark::kMillisecond);

}  // namespace
