// What the channel's tests share: a callback that records every answer with its thread,
// request documents written as a DTM writes them, and a reader of an answer's fields.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/IFdtCommunicationEvents.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"
#include "platform/system/sync.h"

namespace frame::test {

class RecordingCallback : public ComObjectRoot, public DispatchImpl<IFdtCommunicationEvents> {
public:
    struct Call {
        std::string method;
        std::u16string id;  // the invokeId, or the reference of OnAbort
        std::u16string document;
        std::thread::id thread;
        DWORD tick;  // GetTickCount as it arrived
    };

    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = RecordingCallback;
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<T, IFdtCommunicationEvents>(),
            InterfaceEntry<T, IDispatch, IFdtCommunicationEvents>(),
        };
        return map;
    }

    HRESULT OnAbort(BSTR reference) override { return Add("OnAbort", reference, nullptr); }
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override { return Add("OnConnectResponse", invokeId, response); }
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return Add("OnDisconnectResponse", invokeId, response);
    }
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return Add("OnTransactionResponse", invokeId, response);
    }

    std::vector<Call> calls;
    // Runs inside each answer, after it was recorded: a DTM may send its next request there.
    std::function<void(const Call&)> onCall;

private:
    static std::u16string Text(BSTR text) { return text == nullptr ? u"" : std::u16string(text, SysStringLen(text)); }
    HRESULT Add(const char* method, BSTR id, BSTR document)
    {
        calls.push_back({method, Text(id), Text(document), std::this_thread::get_id(), GetTickCount()});
        if (onCall)
            onCall(calls.back());
        return S_OK;
    }
};

inline std::u16string Dpv1Document(std::u16string_view body)
{
    return u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
           u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n\t" +
           std::u16string(body) + u"\n</FDT>";
}

inline std::u16string Number(unsigned value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

inline std::u16string ConnectDocument(unsigned api, unsigned busAddress)
{
    return Dpv1Document(u"<ConnectRequest\n\t\tapi        =\"" + Number(api) + u"\"\n\t\tbusAddress =\"" +
                        Number(busAddress) + u"\"\n\t/>");
}

inline std::u16string DisconnectDocument(unsigned api, unsigned busAddress, std::u16string_view reference)
{
    return Dpv1Document(u"<DisconnectRequest api=\"" + Number(api) + u"\" busAddress=\"" + Number(busAddress) +
                        u"\" communicationReference=\"" + std::u16string(reference) + u"\"/>");
}

inline std::u16string ReadDocument(unsigned slot, unsigned index, std::u16string_view reference)
{
    return Dpv1Document(u"<ReadRequest\n\t\tslot\t\t\t\t   =\"" + Number(slot) + u"\"\n\t\tindex\t\t\t\t   =\"" +
                        Number(index) + u"\"\n\t\tcommunicationReference =\"" + std::u16string(reference) + u"\"\n\t/>");
}

inline std::u16string WriteDocument(unsigned slot, unsigned index, std::u16string_view reference,
                                    std::u16string_view hex)
{
    return Dpv1Document(u"<WriteRequest slot=\"" + Number(slot) + u"\" index=\"" + Number(index) +
                        u"\" communicationReference=\"" + std::u16string(reference) +
                        u"\">\n\t\t<fdt:CommunicationData\n\t\t\tbyteArray          = \"" + std::u16string(hex) +
                        u"\"\n\t\t/>\n\t</WriteRequest>");
}

inline std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

}  // namespace frame::test
