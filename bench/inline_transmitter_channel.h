// The frame's channel with the simulated K71.40 behind it, every answer handed back inside the
// request call, for the benchmarks that run a DTM online without the frame's own threads.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "interfaces/IFdtCommunication.h"
#include "interfaces/IFdtCommunicationEvents.h"
#include "lib/dpv1_channel.h"
#include "lib/dpv1_documents.h"
#include "lib/k7140_transmitter.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_object.h"
#include "platform/msxml/msxml.h"

namespace bench_channel {

constexpr char16_t kReference[] = u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B";
constexpr BYTE kNoError[] = {0, 0, 0};
constexpr ULONG kTablePointCount = 623;

inline double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The frame's channel with the transmitter behind it, every answer handed back inside the
// request call. It keeps the time it spent on its own and the wire time of what it answered.
// A benchmark that times the DTM's side of one read alone prepares its answers: while there
// are any, every transaction is answered with the next of them in turn, unread.
class InlineTransmitterChannel : public ComObjectRoot, public DispatchImpl<IFdtCommunication> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<InlineTransmitterChannel, IFdtCommunication>()};
        return map;
    }

    std::shared_ptr<frame::SimulatedTransmitter> transmitter;
    ComPtr<IFdtCommunicationEvents> callback;
    double ownCpuSeconds = 0;
    double wireMs = 0;
    long reads = 0;
    std::vector<ScopedBstr> prepared;
    std::size_t nextPrepared = 0;

    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR, BSTR, VARIANT_BOOL* started) override
    {
        callback = events;
        *started = VARIANT_TRUE;
        ScopedBstr answer(frame::ConnectResponseDocument(kNoError, kReference, 0, transmitter->StationAddress()));
        return callback->OnConnectResponse(invokeId, answer.Get());
    }
    // The DTM's callback is let go with the connection.
    HRESULT DisconnectRequest(BSTR invokeId, BSTR, VARIANT_BOOL* started) override
    {
        *started = VARIANT_TRUE;
        ScopedBstr answer(frame::DisconnectResponseDocument(kNoError, kReference, 0, transmitter->StationAddress()));
        const ComPtr<IFdtCommunicationEvents> events = std::move(callback);
        return events->OnDisconnectResponse(invokeId, answer.Get());
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent) override
    {
        if (!prepared.empty()) {
            *sent = VARIANT_TRUE;
            const BSTR answer = prepared[nextPrepared].Get();
            nextPrepared = (nextPrepared + 1) % prepared.size();
            callback->OnTransactionResponse(invokeId, answer);
            return S_OK;
        }
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        ScopedBstr answer = Answer(request);
        ownCpuSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        *sent = VARIANT_TRUE;
        callback->OnTransactionResponse(invokeId, answer.Get());  // the DTM's time
        return S_OK;
    }
    HRESULT Abort(BSTR) override { return S_OK; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }

private:
    ScopedBstr Answer(BSTR request)
    {
        ComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (FAILED(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()))) ||
            FAILED(document->loadXML(request, &loaded)) || loaded != VARIANT_TRUE)
            return ScopedBstr();
        const auto fields = frame::ReadDpv1Request(document.Get());
        if (!fields)
            return ScopedBstr();
        if (fields->element == frame::Dpv1Element::WriteRequest) {
            const frame::DeviceAnswer written = transmitter->Write(fields->slot, fields->index, fields->data);
            return ScopedBstr(frame::WriteResponseDocument(written.errorCode, kReference));
        }
        const frame::DeviceAnswer read = transmitter->Read(fields->slot, fields->index);
        ++reads;
        wireMs += frame::ModelledWireTimeMs(read.data.size());
        return ScopedBstr(frame::ReadResponseDocument(read.errorCode, kReference, read.data));
    }
};

}  // namespace bench_channel
