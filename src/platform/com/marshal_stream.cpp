#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"
#include "platform/com/marshal.h"
#include "platform/com/marshal_internal.h"

namespace {

// The stream that carries one marshal reference from CoMarshalInterThreadInterfaceInStream
// to CoGetInterfaceAndReleaseStream.
struct IMarshalPacket : IUnknown {
    static constexpr IID kIid = MakeGuid("{3C0E6A7B-51D2-4F7E-8A0B-2E94C1D7B613}");
};

class MarshalPacket : public ComObjectRoot, public IMarshalPacket {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<MarshalPacket, IMarshalPacket>()};
        return map;
    }
    ~MarshalPacket() override
    {
        if (stub != nullptr)
            com_apartment::ReleaseExport(stub);
    }

    std::shared_ptr<com_apartment::Stub> stub;
    IID iid{};
};

// The stream's IUnknown is the first thing of every IStream, so the packet is handed out
// through that pointer; it is only ever released or given back to this file.
IStream* AsStream(IMarshalPacket* packet) { return reinterpret_cast<IStream*>(static_cast<IUnknown*>(packet)); }
IUnknown* AsUnknown(IStream* stream) { return reinterpret_cast<IUnknown*>(stream); }

}  // namespace

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, LPSTREAM* stream)
{
    return ComBoundary([&]() -> HRESULT {
        if (stream == nullptr)
            return E_INVALIDARG;
        *stream = nullptr;
        if (object == nullptr)
            return E_INVALIDARG;
        // The object must answer the interface now, as marshalling asks it for it.
        ComPtr<IUnknown> asked;
        HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(asked.GetAddressOf()));
        if (FAILED(hr))
            return hr;
        ComObject<MarshalPacket>* made = nullptr;
        hr = ComObject<MarshalPacket>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        ComPtr<ComObject<MarshalPacket>> packet;
        packet.Attach(made);  // released on every way out but the last
        hr = com_apartment::Export(asked.Get(), &packet->stub);
        if (FAILED(hr))
            return hr;
        packet->iid = iid;
        *stream = AsStream(packet.Detach());
        return S_OK;
    }, stream);
}

HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM stream, REFIID iid, void** out)
{
    return ComBoundary([&]() -> HRESULT {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = nullptr;
        if (stream == nullptr)
            return E_INVALIDARG;
        IUnknown* unknown = AsUnknown(stream);
        ComPtr<IMarshalPacket> packet;
        HRESULT hr = unknown->QueryInterface(IMarshalPacket::kIid, reinterpret_cast<void**>(packet.GetAddressOf()));
        unknown->Release();
        if (FAILED(hr))
            return E_INVALIDARG;
        auto* held = static_cast<MarshalPacket*>(packet.Get());
        if (held->stub == nullptr)
            return E_UNEXPECTED;  // read once already
        auto stub = std::move(held->stub);
        held->stub = nullptr;
        return com_apartment::Import(stub, iid, out);
    }, out);
}
