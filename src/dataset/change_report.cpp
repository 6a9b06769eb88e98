#include "dataset/change_report.h"

#include <utility>

#include "platform/automation/scoped_bstr.h"

namespace k7140 {
namespace {

bool IsConfiguredState(LONG state) { return state >= 8 && state <= 12; }

}  // namespace

std::u16string BuildChangeDocument(std::u16string_view parametersDocument, std::u16string_view channelDocument)
{
    std::u16string document;
    document.reserve(96 + parametersDocument.size() + channelDocument.size());
    document += u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t";
    document += parametersDocument;
    document += channelDocument;
    document += u" \r\n</OnParameterChangedDocument> \r\n";
    return document;
}

HRESULT ChangeReport::NotifyParameterChanged(LONG flag)
{
    LONG state = 0;
    const HRESULT hr = port_.GetState(&state);
    if (FAILED(hr))
        return hr;
    if (!IsConfiguredState(state))
        return S_OK;
    modified_ = flag == 1;
    // A request held back needs no tag yet: the bulk update's end asks for it.
    if (flag == 1 && bulkCount_ > 0) {
        saveHeldBack_ = true;
        return S_OK;
    }
    ScopedBstr tag;
    if (const HRESULT got = port_.GetSystemTag(tag.Receive()); got != S_OK)
        return got == E_OUTOFMEMORY ? got : S_FALSE;
    if (flag == 1) {
        if (port_.HasContainer())
            port_.SaveRequest(tag.Get());
        return S_OK;
    }
    if (!port_.HasContainer())
        return S_OK;
    return SendChangeDocument(flag == 0);
}

HRESULT ChangeReport::SendChangeDocument(bool clearMarks)
{
    ScopedBstr parameters;
    HRESULT hr = port_.GetChangedParametersDocument(parameters.Receive());
    if (FAILED(hr))
        return hr;
    // Even with no changed record the PARAMETERS document has its element; without it the
    // change document would name no change while the marks that record them were cleared.
    if (parameters.Length() == 0)
        return S_OK;
    ScopedBstr channels;
    hr = port_.GetChannelCollection(channels.Receive());
    if (FAILED(hr))
        return S_OK;  // no document goes out, and the marks stay for the next report
    ScopedBstr text(BuildChangeDocument(parameters.View(), channels.View()));
    if (text.Get() == nullptr)
        return E_OUTOFMEMORY;
    if (!clearMarks) {
        port_.SendChangeDocument(text.Get());
        return S_OK;
    }
    // The marks of what the document holds go with it, before the send: a store served while
    // the worker is told marks its record anew, for the next report, and a channel added or
    // removed then marks the channels anew. They come back when the document could not be
    // handed on.
    std::vector<ULONG> cleared;
    port_.ClearChangeMarks(&cleared);
    const bool channelsSent = channels.Length() != 0;
    if (channelsSent)
        port_.ClearChannelsModified();
    if (FAILED(port_.SendChangeDocument(text.Get()))) {
        port_.RestoreChangeMarks(cleared);
        if (channelsSent)
            port_.MarkChannelsModified();
    }
    return S_OK;
}

HRESULT ChangeReport::SetBulkUpdate(bool bulk)
{
    if (bulk) {
        ++bulkCount_;
        return S_OK;
    }
    if (bulkCount_ > 0)
        --bulkCount_;
    if (bulkCount_ > 0)
        return S_OK;
    // Only a request that was held back goes: an update that changed nothing (a relation
    // evaluated at Config on a data set modified earlier) does not ask the frame again.
    const bool heldBack = std::exchange(saveHeldBack_, false);
    if (heldBack && modified_ && port_.HasContainer()) {
        ScopedBstr tag;
        if (const HRESULT got = port_.GetSystemTag(tag.Receive()); got != S_OK) {
            // A tag that could not be copied for want of memory keeps the request for the
            // next end, and the end answers the failure.
            if (got != E_OUTOFMEMORY)
                return S_FALSE;
            saveHeldBack_ = true;
            return got;
        }
        port_.SaveRequest(tag.Get());
    }
    return S_OK;
}

}  // namespace k7140
