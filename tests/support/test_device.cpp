#include "support/test_device.h"

namespace k7140::test {
namespace {

std::u16string Hex(const std::vector<BYTE>& bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (BYTE b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

int Number(const std::u16string& text)
{
    int value = 0;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9')
            value = value * 10 + (c - u'0');
    return value;
}

void PushWord(std::vector<BYTE>* bytes, unsigned value)
{
    bytes->push_back(static_cast<BYTE>(value >> 8));
    bytes->push_back(static_cast<BYTE>(value));
}

}  // namespace

DeviceBlocks K7140Blocks()
{
    return {{
        {{2, 16, 80}},
        {{3, 16, 160}, {4, 16, 200}},
        {{5, 16, 80}, {6, 16, 80}},
    }};
}

TestDevice::TestDevice() { SetDirectory(K7140Blocks()); }

void TestDevice::SetDirectory(const DeviceBlocks& blocks, int entriesPerIndex)
{
    std::vector<BYTE> entries;
    unsigned position = 4;  // the block entries follow the three composite list entries
    for (const auto& blockClass : blocks) {
        entries.insert(entries.end(), {0, static_cast<BYTE>(position)});
        PushWord(&entries, static_cast<unsigned>(blockClass.size()));
        position += static_cast<unsigned>(blockClass.size());
    }
    for (const auto& blockClass : blocks)
        for (const DeviceBlock& block : blockClass) {
            entries.insert(entries.end(), {block.slot, block.firstIndex});
            PushWord(&entries, block.parameterCount);
        }
    std::vector<BYTE> header = {0, 1, 0, 1, 0, 1};
    PushWord(&header, static_cast<unsigned>(entries.size() / 4));
    PushWord(&header, 1);  // the first composite list entry is at index 1
    PushWord(&header, 3);
    Record(1, 0) = Hex(header);
    const std::size_t perIndex = 4u * static_cast<std::size_t>(entriesPerIndex);
    for (std::size_t at = 0, index = 1; at < entries.size(); at += perIndex, ++index) {
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), at + perIndex));
        Record(1, static_cast<int>(index)) = Hex(std::vector<BYTE>(entries.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
}

ChannelReply TestDevice::AnswerConnect(const ChannelRequest&) const
{
    return {S_OK, VARIANT_TRUE, Delivery::Inline, {ConnectResponseDocument(reference)}};
}

ChannelReply TestDevice::AnswerDisconnect(const ChannelRequest&) const
{
    return {S_OK, VARIANT_TRUE, Delivery::Inline, {DisconnectResponseDocument(reference)}};
}

ChannelReply TestDevice::AnswerTransaction(const ChannelRequest& request)
{
    const std::pair<int, int> address{Number(RequestAttribute(request.document, u"slot")),
                                      Number(RequestAttribute(request.document, u"index"))};
    const std::u16string written = RequestAttribute(request.document, u"byteArray");
    if (request.document.find(u"<WriteRequest") != std::u16string::npos) {
        records[address] = written;
        return {S_OK, VARIANT_TRUE, Delivery::Inline, {WriteResponseDocument(reference)}};
    }
    const auto it = records.find(address);
    if (it == records.end())
        return {S_OK, VARIANT_TRUE, Delivery::Inline, {ReadResponseDocument(reference, u"", u"80B000")}};
    return {S_OK, VARIANT_TRUE, Delivery::Inline, {ReadResponseDocument(reference, it->second)}};
}

void TestDevice::Serve(TestChannel& channel, Delivery delivery)
{
    channel.onConnect = [this, delivery](const ChannelRequest& request) {
        ChannelReply reply = AnswerConnect(request);
        reply.delivery = delivery;
        return reply;
    };
    channel.onDisconnect = [this, delivery](const ChannelRequest& request) {
        ChannelReply reply = AnswerDisconnect(request);
        reply.delivery = delivery;
        return reply;
    };
    channel.onTransaction = [this, delivery](const ChannelRequest& request) {
        ChannelReply reply = AnswerTransaction(request);
        reply.delivery = delivery;
        return reply;
    };
}

}  // namespace k7140::test
