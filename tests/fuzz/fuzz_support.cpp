#include "fuzz_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IStateControl.h"
#include "lib/channel_components.h"
#include "lib/frame_paths.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"

namespace k7140::fuzz {

void PrepareProcess()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("K7140_REGISTRY") == nullptr) {
            const std::string path = "/tmp/k7140-fuzz-registry-" + std::to_string(::getpid());
            ::setenv("K7140_REGISTRY", path.c_str(), 1);
        }
        CoInitialize(nullptr);
        // A new or loaded data set creates its channel store from the frame's components. Their
        // module stays mapped for the process's life: the fuzzer keeps counters inside it.
        Require(::dlopen(frame::ChannelModulePath().c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr,
                "the frame's channel components load");
        Require(frame::RegisterChannelComponentsOnce() == S_OK, "the frame's channel components register");
    });
}

void Require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    std::abort();
}

std::u16string Utf8Text(const std::uint8_t* data, std::size_t size)
{
    return Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
}

ComPtr<IUnknown> NewDtm(bool initNew)
{
    ComPtr<IUnknown> dtm;
    Require(ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())) == S_OK,
            "a DTM object can be made");
    if (initNew) {
        ComPtr<IPersistStreamInit> persist;
        Require(SUCCEEDED(dtm.As(&persist)) && persist->InitNew() == S_OK, "a new DTM takes a new data set");
    }
    return dtm;
}

namespace {

void Configure(IUnknown* dtm)
{
    ComPtr<IStateControl> state;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(state.GetAddressOf()))), "the DTM has IStateControl");
    state->SetState(8);
}

}  // namespace

LONG StateOf(IUnknown* dtm)
{
    ComPtr<IStateControl> state;
    LONG number = -1;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(state.GetAddressOf()))) && state->GetState(&number) == S_OK,
            "the DTM tells its state");
    return number;
}

void RequireLoadsAndSavesTheSame(const std::vector<BYTE>& saved)
{
    const ComPtr<IUnknown> second = NewDtm(false);
    ComPtr<IPersistStreamInit> persist;
    Require(SUCCEEDED(second.As(&persist)) && persist->Load(StreamOf(saved).Get()) == S_OK, "a saved stream loads");
    Require(SaveStream(second.Get()) == saved, "loaded and saved again, a stream keeps its bytes");
}

std::vector<BYTE> SaveStream(IUnknown* dtm)
{
    Configure(dtm);
    ComPtr<IPersistStreamInit> persist;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()))), "the DTM has IPersistStreamInit");
    ComPtr<IStream> stream = StreamOf({});
    if (persist->Save(stream.Get(), TRUE) != S_OK)
        return {};
    return BytesOf(stream.Get());
}

std::vector<BYTE> SaveBag(IUnknown* dtm)
{
    Configure(dtm);
    ComPtr<IPersistPropertyBag> persist;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()))), "the DTM has IPersistPropertyBag");
    ComPtr<IPropertyBag> bag;
    Require(SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())) == S_OK, "a property bag can be made");
    if (persist->Save(bag.Get(), TRUE, TRUE) != S_OK)
        return {};
    ScopedVariant data;
    if (bag->Read(u"DTM_DATA", data.Receive(), nullptr) != S_OK || data.type() != (VT_ARRAY | VT_UI1))
        return {};
    SAFEARRAY* array = data.Get().parray;
    const auto* bytes = static_cast<const BYTE*>(array->pvData);
    return std::vector<BYTE>(bytes, bytes + array->rgsabound[0].cElements);
}

ComPtr<IPropertyBag> BagOf(const std::vector<BYTE>& bytes)
{
    ComPtr<IPropertyBag> bag;
    Require(SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())) == S_OK, "a property bag can be made");
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    Require(array != nullptr, "a byte array can be made");
    if (!bytes.empty()) {
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
        SafeArrayUnaccessData(array);
    }
    ScopedVariant value(array);
    VARIANT written = value.Get();
    Require(bag->Write(u"DTM_DATA", &written) == S_OK, "the bag takes DTM_DATA");
    return bag;
}

}  // namespace k7140::fuzz
