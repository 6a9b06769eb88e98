#include "dataset/change_report.h"

#include "dataset/parameters_document.h"
#include "platform/automation/bstr.h"

namespace k7140 {
namespace {

// Frees a BSTR on every exit path.
struct BstrHolder {
    BSTR text = nullptr;
    BstrHolder() = default;
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
    ~BstrHolder() { SysFreeString(text); }
    std::u16string View() const { return text != nullptr ? std::u16string(text, SysStringLen(text)) : std::u16string(); }
};

bool IsConfiguredState(LONG state) { return state >= 8 && state <= 12; }

}  // namespace

std::u16string BuildChangeDocument(const std::u16string& parametersDocument, const std::u16string& channelDocument)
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
    BstrHolder tag;
    if (port_.GetSystemTag(&tag.text) != S_OK)
        return S_FALSE;
    if (flag == 1) {
        if (!bulk_ && port_.HasContainer())
            port_.SaveRequest(tag.text);
        return S_OK;
    }
    if (!port_.HasContainer())
        return S_OK;
    return SendChangeDocument(flag == 0);
}

HRESULT ChangeReport::SendChangeDocument(bool clearMarks)
{
    BstrHolder parameters;
    HRESULT hr = WriteParametersDocument(dataSet_, nullptr, kScopeAllRecords, 1, &parameters.text);
    if (FAILED(hr))
        return hr;
    BstrHolder channels;
    hr = port_.GetChannelCollection(&channels.text);
    if (FAILED(hr))
        return S_OK;  // no document goes out, and the marks stay for the next report
    const std::u16string document = BuildChangeDocument(parameters.View(), channels.View());
    BstrHolder text;
    text.text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    if (text.text == nullptr)
        return E_OUTOFMEMORY;
    // The marks are what tells the next report which parameters changed: they go only
    // once the frame's copy of the document is on its way.
    if (FAILED(port_.SendChangeDocument(text.text)) || !clearMarks)
        return S_OK;
    const std::size_t count = dataSet_.RecordCount();
    for (std::size_t i = 0; i < count; ++i)
        if ((dataSet_.StateFlagsAt(i) & 0x100) != 0)
            port_.ClearChangeMark(i);
    port_.ClearChannelsModified();
    return S_OK;
}

HRESULT ChangeReport::SetBulkUpdate(bool bulk)
{
    bulk_ = bulk;
    if (!bulk && modified_ && port_.HasContainer()) {
        BstrHolder tag;
        if (port_.GetSystemTag(&tag.text) != S_OK)
            return S_FALSE;
        port_.SaveRequest(tag.text);
    }
    return S_OK;
}

}  // namespace k7140
