// The DTM's entries in the frame's audit trail. Every text is escaped here, where the
// document is built: callers pass plain texts.
#include "dtm/audit_trail_part.h"

#include <string>

#include "interfaces/IStateControl.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/variant_id.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kFunctionEventTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns          =\"x-schema:DTMAuditTrailSchema.xml\"\n\t xmlns:fdt      "
    u"=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent %s >\n\t\t<AuditTrailFunctionEvent "
    u"fdt:display=\"%s\"/>\n\t</AuditTrailEvent>\n</FDT>";

constexpr char16_t kParameterEventTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns\t\t=\"x-schema:DTMAuditTrailSchema.xml\"\n     xmlns:fdt\t"
    u"=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent %s>\n\t\t<AuditTrailVariableEvent fdt:name=\"%s\">\n"
    u"\t\t\t<ChangedFrom>\n\t\t\t\t<AuditTrailVariable fdt:display=\"%s\"/>\n\t\t\t</ChangedFrom>\n\t\t\t<ChangedTo>\n"
    u"\t\t\t\t<AuditTrailVariable fdt:display=\"%s\"/>\n\t\t\t</ChangedTo>\n\t\t</AuditTrailVariableEvent>\n"
    u"\t</AuditTrailEvent>\n</FDT>\n";

constexpr char16_t kDeviceStatusEventTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns          =\"x-schema:DTMAuditTrailSchema.xml\"\n\t xmlns:fdt      "
    u"=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent %s >\n\t\t<AuditTrailDeviceStatusEvent "
    u"fdt:statusFlag=\"%s\">\n\t\t\t%s \n\t\t</AuditTrailDeviceStatusEvent>\n\t</AuditTrailEvent>\n</FDT>";

constexpr char16_t kStatusInformationTemplate[] =
    u"<fdt:StatusInformation readAccess=\"1\" writeAccess=\"0\">\n\t<fdt:EnumeratorEntry index=\"%d\" name=\"%s\" %s "
    u"/>\n</fdt:StatusInformation>\n";

// Device status flags by value.
constexpr const char16_t* kStatusFlags[] = {u"ok", u"warning", u"error", u"invalid"};

std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

std::u16string Escaped(BSTR text) { return EscapedXmlText(View(text)); }

// The event's descriptor attribute, or a single blank for none.
std::u16string DescriptorAttribute(BSTR descriptor)
{
    if (SysStringLen(descriptor) == 0)
        return u" ";
    return FormatWide(u" fdt:descriptor=\"%s\" ", Escaped(descriptor).c_str());
}

}  // namespace

ComPtr<IDtmAuditTrailEvents> AuditTrailPart::FrameAuditTrail()
{
    ComPtr<IDtmAuditTrailEvents> frame;
    if (Members().container != nullptr)
        Members().container.As(&frame);
    return frame;
}

HRESULT AuditTrailPart::Send(IDtmAuditTrailEvents* frame, const std::u16string& document)
{
    auto state = Query<IStateControl>();
    ScopedBstr tag;
    const HRESULT hr = state != nullptr ? state->GetSystemTag(tag.Receive()) : E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    return frame->OnAuditTrailEvent(tag.Get(), ScopedBstr(document));
}

HRESULT AuditTrailPart::SetAuditTrailActive(VARIANT_BOOL active, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_UNEXPECTED;
    *accepted = VARIANT_FALSE;
    const bool wish = active != VARIANT_FALSE;
    if (wish == active_) {
        *accepted = VARIANT_TRUE;
        return S_OK;
    }
    auto frame = FrameAuditTrail();
    if (frame == nullptr)
        return S_OK;
    auto state = Query<IStateControl>();
    ScopedBstr tag;
    HRESULT hr = state != nullptr ? state->GetSystemTag(tag.Receive()) : E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    hr = wish ? frame->OnStartTransaction(tag.Get(), accepted) : frame->OnEndTransaction(tag.Get(), accepted);
    if (SUCCEEDED(hr) && *accepted == VARIANT_TRUE)
        active_ = wish;
    return hr;
}

HRESULT AuditTrailPart::SendAuditTrailEvent(BSTR document)
{
    if (!active_)
        return S_OK;
    auto frame = FrameAuditTrail();
    if (frame == nullptr)
        return E_FAIL;
    return Send(frame.Get(), std::u16string(View(document)));
}

HRESULT AuditTrailPart::SendFunctionEvent(BSTR descriptor, BSTR display)
{
    if (!active_)
        return S_OK;
    const std::u16string attribute = DescriptorAttribute(descriptor);
    auto frame = FrameAuditTrail();
    if (frame == nullptr)
        return E_FAIL;
    return Send(frame.Get(), FormatWide(kFunctionEventTemplate, attribute.c_str(), Escaped(display).c_str()));
}

HRESULT AuditTrailPart::SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo)
{
    if (name == nullptr || changedFrom == nullptr || changedTo == nullptr)
        return E_INVALIDARG;
    if (!active_)
        return S_OK;
    const std::u16string attribute = DescriptorAttribute(descriptor);
    auto frame = FrameAuditTrail();
    if (frame == nullptr)
        return E_FAIL;
    const std::u16string document = FormatWide(kParameterEventTemplate, attribute.c_str(), Escaped(name).c_str(),
                                               Escaped(changedFrom).c_str(), Escaped(changedTo).c_str());
    // Checked against the audit-trail schema for the DTM's own diagnostics; sent in any case.
    if (Members().xmlHandler != nullptr) {
        ComPtr<IXMLDOMDocument2> checked;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Members().xmlHandler->LoadXMLDocument(ScopedBstr(document), checked.GetAddressOf(), &loaded);
    }
    return Send(frame.Get(), document);
}

HRESULT AuditTrailPart::SendDeviceStatusEvent(BSTR descriptor, VARIANT statusFlag, VARIANT enumeratorIndex,
                                              BSTR enumeratorName, BSTR enumeratorDescriptor)
{
    if (!active_)
        return S_OK;
    const std::u16string attribute = DescriptorAttribute(descriptor);
    ULONG flag = 0;
    HRESULT hr = VariantToULong(statusFlag, &flag);
    if (FAILED(hr))
        return hr;
    if (flag >= std::size(kStatusFlags))
        return E_FAIL;
    std::u16string status = u" ";
    if (SysStringLen(enumeratorName) > 0) {
        ULONG index = 0;
        if (FAILED(hr = VariantToULong(enumeratorIndex, &index)))
            return hr;
        const std::u16string entryDescriptor =
            SysStringLen(enumeratorDescriptor) > 0
                ? FormatWide(u" descriptor=\"%s\" ", Escaped(enumeratorDescriptor).c_str())
                : std::u16string(u" ");
        status = FormatWide(kStatusInformationTemplate, static_cast<int>(index), Escaped(enumeratorName).c_str(),
                            entryDescriptor.c_str());
    }
    auto frame = FrameAuditTrail();
    if (frame == nullptr)
        return E_FAIL;
    return Send(frame.Get(), FormatWide(kDeviceStatusEventTemplate, attribute.c_str(), kStatusFlags[flag], status.c_str()));
}

}  // namespace k7140
