// The documents of the FDT PROFIBUS DP-V1 communication schema as the frame's channel reads
// and writes them: it reads a DTM's requests (ConnectRequest, DisconnectRequest, ReadRequest,
// WriteRequest) from a document its checker has loaded, and writes its answers
// (ConnectResponse, DisconnectResponse, ReadResponse, WriteResponse, fdt:CommunicationError)
// with the requests' default namespace and the fdt prefix.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msxml/msxml.h"

namespace frame {

inline constexpr char16_t kDpv1Namespace[] = u"x-schema:FDTProfibusDPV1CommunicationSchema.xml";
inline constexpr char16_t kDataTypesNamespace[] = u"x-schema:FDTDataTypesSchema.xml";
// The PROFIBUS DP/V1 protocol of the FDT connect request.
inline constexpr char16_t kProfibusDpv1ProtocolId[] = u"036D1499-387B-11D4-86E1-00E0987270B9";

enum class Dpv1Element {
    ConnectRequest,
    DisconnectRequest,
    ReadRequest,
    WriteRequest,
    ConnectResponse,
    DisconnectResponse,
    ReadResponse,
    WriteResponse,
    CommunicationError,
};

const char* ElementName(Dpv1Element element);

// One request's fields; those its element does not carry stay 0 or empty.
struct Dpv1Request {
    Dpv1Element element = Dpv1Element::ConnectRequest;
    BYTE api = 0;
    BYTE busAddress = 0;
    BYTE slot = 0;
    BYTE index = 0;
    std::u16string reference;
    std::vector<BYTE> data;  // a write's byteArray
};

// Reads the request of a loaded document: FDT in the DP-V1 namespace holding one request
// element. Nothing for any other document, a response among them.
std::optional<Dpv1Request> ReadDpv1Request(IXMLDOMDocument* document);

// The answers. The error code is written as given (three zero bytes when none).
std::u16string ConnectResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference, BYTE api,
                                       BYTE busAddress);
std::u16string DisconnectResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference, BYTE api,
                                          BYTE busAddress);
// A read's answer always carries fdt:CommunicationData, with an empty byteArray on an error.
std::u16string ReadResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference,
                                    std::span<const BYTE> data);
std::u16string WriteResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference);
// The frame's report that it could not carry out a request.
std::u16string CommunicationErrorDocument(std::span<const BYTE> errorCode, std::u16string_view descriptor);

// The text of the node an XPath selects in a document ("FDT/ReadResponse/@errorCode"); nothing
// when the document does not load or holds no such node.
std::optional<std::u16string> SelectText(std::u16string_view document, std::u16string_view xpath);

// Two upper-case hexadecimal digits a byte.
std::u16string HexText(std::span<const BYTE> bytes);

}  // namespace frame
