// The DTM's entries in the frame's audit trail. Every text is escaped here, where the
// document is built: callers pass plain texts.
#include "dtm/audit_trail_part.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "interfaces/IStateControl.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_boundary.h"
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

// The template with each "%s" filled by the next text in turn. A parameter event is written
// for every changed value, so its document is put together here rather than through the
// printf formatter.
std::u16string Filled(std::u16string_view pattern, std::initializer_list<std::u16string_view> texts)
{
    std::size_t size = pattern.size();
    for (const std::u16string_view text : texts)
        size += text.size();
    std::u16string out;
    out.reserve(size);
    auto next = texts.begin();
    for (std::size_t at = 0;;) {
        const std::size_t mark = pattern.find(u"%s", at);
        if (mark == std::u16string_view::npos || next == texts.end()) {
            out.append(pattern.substr(at));
            return out;
        }
        out.append(pattern.substr(at, mark - at));
        out.append(*next++);
        at = mark + 2;
    }
}

// A document this long may hold an attribute value longer than the parser reads (ten million
// bytes of UTF-8, three at most for each character): its texts can decide whether it loads.
constexpr std::size_t kLongestDocumentOfItsShape = 3'000'000;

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
    return ComBoundary([&]() -> HRESULT {
        if (accepted == nullptr)
            return E_UNEXPECTED;
        *accepted = VARIANT_FALSE;
        const bool wish = active != VARIANT_FALSE;
        DtmMembers& m = Members();
        // The frame's loop runs in the start or end on its way, and only its answer sets the trail:
        // the same wish made meanwhile is that call's own and is accepted without another; the
        // reverse one is not accepted, and may be made again once that call has returned.
        if (m.auditTrailCall != AuditTrailCall::None) {
            const bool starting = m.auditTrailCall == AuditTrailCall::Starting;
            *accepted = wish == starting ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        if (wish == m.auditTrailActive) {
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
        m.auditTrailCall = wish ? AuditTrailCall::Starting : AuditTrailCall::Ending;
        hr = wish ? frame->OnStartTransaction(tag.Get(), accepted) : frame->OnEndTransaction(tag.Get(), accepted);
        m.auditTrailCall = AuditTrailCall::None;
        if (SUCCEEDED(hr) && *accepted == VARIANT_TRUE)
            m.auditTrailActive = wish;
        return hr;
    }, accepted);
}

HRESULT AuditTrailPart::SendAuditTrailEvent(BSTR document)
{
    return ComBoundary([&]() -> HRESULT {
        if (!Members().auditTrailActive)
            return S_OK;
        auto frame = FrameAuditTrail();
        if (frame == nullptr)
            return E_FAIL;
        return Send(frame.Get(), std::u16string(View(document)));
    });
}

HRESULT AuditTrailPart::SendFunctionEvent(BSTR descriptor, BSTR display)
{
    return ComBoundary([&]() -> HRESULT {
        if (!Members().auditTrailActive)
            return S_OK;
        const std::u16string attribute = DescriptorAttribute(descriptor);
        auto frame = FrameAuditTrail();
        if (frame == nullptr)
            return E_FAIL;
        return Send(frame.Get(), FormatWide(kFunctionEventTemplate, attribute.c_str(), Escaped(display).c_str()));
    });
}

HRESULT AuditTrailPart::SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo)
{
    return ComBoundary([&]() -> HRESULT {
        if (name == nullptr || changedFrom == nullptr || changedTo == nullptr)
            return E_INVALIDARG;
        if (!Members().auditTrailActive)
            return S_OK;
        const std::u16string attribute = DescriptorAttribute(descriptor);
        auto frame = FrameAuditTrail();
        if (frame == nullptr)
            return E_FAIL;
        const std::u16string document =
            Filled(kParameterEventTemplate, {attribute, Escaped(name), Escaped(changedFrom), Escaped(changedTo)});
        // Checked against the audit-trail schema for the DTM's own diagnostics; sent in any case.
        CheckParameterEvent(document, SysStringLen(descriptor) > 0);
        return Send(frame.Get(), document);
    });
}

void AuditTrailPart::CheckParameterEvent(const std::u16string& document, bool withDescriptor)
{
    FdtXmlHandlerImpl* handler = Members().xmlHandler.get();
    if (handler == nullptr)
        return;
    CheckedShape& shape = checkedShapes_[withDescriptor ? 1 : 0];
    const bool ofItsShape = document.size() <= kLongestDocumentOfItsShape;
    if (ofItsShape && shape.handler == handler && shape.schemaGeneration == handler->SchemaGeneration())
        return;
    ComPtr<IXMLDOMDocument2> checked;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    handler->LoadXMLDocument(ScopedBstr(document), checked.GetAddressOf(), &loaded);
    // A load that succeeds calls nothing outside the DTM: the generation read now is the one
    // of the schemas it validated against (a schema it added on the way included).
    if (ofItsShape)
        shape = loaded == VARIANT_TRUE ? CheckedShape{handler, handler->SchemaGeneration()} : CheckedShape{};
}

HRESULT AuditTrailPart::SendDeviceStatusEvent(BSTR descriptor, VARIANT statusFlag, VARIANT enumeratorIndex,
                                              BSTR enumeratorName, BSTR enumeratorDescriptor)
{
    return ComBoundary([&]() -> HRESULT {
        if (!Members().auditTrailActive)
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
    });
}

}  // namespace k7140
