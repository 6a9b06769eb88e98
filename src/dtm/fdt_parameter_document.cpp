// IDtmParameter: the data set read and written as an FDT parameter document.
#include "dataset/fdt_parameter_document.h"
#include "dataset/fdt_variable_reader.h"
#include "dataset/fdt_variable_writer.h"
#include "dataset/toolkit_messages.h"
#include "dataset/value_store.h"
#include "dtm/data_set_attributes_copy.h"
#include "dtm/data_set_lock.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "dtm/fdt_services_part.h"
#include "interfaces/IBusInformation.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/IModuleConfiguration.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr LONG kTagId = 1;
constexpr LONG kUserLevelObserver = 1;

bool IsConfigured(LONG state) { return state >= kStateConfigured && state <= kStateOnline; }

// The channel references and the internal topology of the module configuration.
HRESULT ChannelTopology(IModuleConfiguration* configuration, ScopedBstr* references, ScopedBstr* topology)
{
    if (configuration == nullptr)
        return S_OK;
    return configuration->GetChannelTopology(references->Receive(), topology->Receive());
}

// The tag (parameter 1) escaped for an attribute value; empty without parameter access.
HRESULT EscapedTag(IParameterAccess* access, ScopedBstr* tag)
{
    if (access == nullptr)
        return S_OK;
    ScopedVariant value;
    HRESULT hr = access->GetParameterValue(ScopedVariant(kTagId), value.Receive());
    if (FAILED(hr))
        return hr;
    if (value.type() != VT_BSTR)
        return E_INVALIDARG;
    return EscapeXmlText(value.Get().bstrVal, tag->Receive());
}

// Whether the document's tag is the text GetParameters writes for another tag, the one the DTM
// holds, whose characters XML cannot carry it wrote as blanks: that tag is then kept.
bool IsWrittenForHeldTag(IParameterAccess* access, const VARIANT& documentTag)
{
    ScopedVariant current;
    if (FAILED(access->GetParameterValue(ScopedVariant(kTagId), current.Receive())) || current.type() != VT_BSTR ||
        documentTag.vt != VT_BSTR)
        return false;
    const std::u16string_view held(current.Get().bstrVal, SysStringLen(current.Get().bstrVal));
    return !IsXmlCarriable(held) &&
           XmlCarriableText(held) == std::u16string_view(documentTag.bstrVal, SysStringLen(documentTag.bstrVal));
}

// A device parameter is stored when the device takes it; any other record when the user may
// change it.
bool IsWritableForDocument(LONG kind, DWORD stateFlags)
{
    return (stateFlags & (kind == kKindDevice ? 0x20u : 0x01u)) != 0;
}

}  // namespace

HRESULT FdtServicesPart::GetParameters(BSTR, BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_INVALIDARG;
        *document = nullptr;
        DtmMembers& m = Members();
        if (!IsConfigured(m.state))
            return S_FALSE;

        ScopedBstr references, topology;
        HRESULT hr = ChannelTopology(Query<IModuleConfiguration>().Get(), &references, &topology);
        if (FAILED(hr))
            return hr;
        ScopedBstr bus;
        if (auto information = Query<IBusInformation>()) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            hr = information->GetBusInformation(bus.Receive(), &ok);
            if (FAILED(hr))
                return hr;
        }
        const std::u16string busAndTopology = std::u16string(bus.View()) + std::u16string(topology.View());
        ScopedBstr tag;
        hr = EscapedTag(Query<IParameterAccess>().Get(), &tag);
        if (FAILED(hr))
            return hr;
        LONG modified = 0;
        if (auto marks = Query<IDataSetModified>(); marks && FAILED(hr = marks->GetModified(&modified)))
            return hr;

        const std::u16string deviceType = m.headerText.value_or(std::u16string());
        const FdtParameterDocumentParts parts{modified != 0, m.dataSetState, deviceType, tag.View(), references.View(),
                                              busAndTopology};
        ScopedBstr text;
        hr = FormatFdtParameterDocument(parts, text.Receive());
        if (FAILED(hr))
            return hr;

        if (!m.xmlHandler || m.xmlHandler->SchemaCache() == nullptr)
            return E_POINTER;
        ComPtr<IXMLDOMDocument2> dom;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        hr = m.xmlHandler->LoadXMLDocument(text.Get(), dom.GetAddressOf(), &loaded);
        if (FAILED(hr))
            return hr;
        // A text the handler does not accept (it has reported why) goes out as it is.
        if (loaded != VARIANT_TRUE) {
            *document = text.Release();
            return S_OK;
        }
        LONG added = 0;
        hr = AddExportedVariables(dom.Get(), DocumentRecords(), DocumentVariableNames(), &added);
        if (FAILED(hr))
            return hr;
        if (added == 0) {
            *document = text.Release();
            return S_OK;
        }
        return dom->get_xml(document);
    }, document);
}

HRESULT FdtServicesPart::SetParameters(BSTR, BSTR document, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (!IsConfigured(m.state) || m.userLevel <= kUserLevelObserver)
            return S_FALSE;
        if (!m.xmlHandler || m.xmlHandler->SchemaCache() == nullptr)
            return S_FALSE;
        ComPtr<IXMLDOMDocument2> dom;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        HRESULT hr = m.xmlHandler->LoadXMLDocument(document, dom.GetAddressOf(), &loaded);
        if (FAILED(hr) || loaded != VARIANT_TRUE)
            return S_FALSE;

        bool locked = false;
        hr = TakeDocumentLock(&locked);
        if (FAILED(hr))
            return hr;
        // The frame's loop ran while the lock was asked for: a DTM that has left the states that
        // take a document (released meanwhile), or has heard meanwhile that another holder locked
        // the data set, stores nothing, and gives the lock back.
        if (locked && (!IsConfigured(m.state) || m.lockedByFrame)) {
            locked = false;
            if (FAILED(hr = GiveBackDocumentLock()))
                return hr;
        }
        bool completed = false;
        if (locked) {
            SetDocumentBulkUpdate(true);
            // A store that runs out of memory part way is taken back whole: the tag, the values
            // and the modified mark are as before the call, and the frame is asked to save nothing.
            // It runs in a boundary of its own, so that the lock and the bulk update end whatever
            // it answered or threw.
            const ChangeMarks marks = DocumentChangeMarks();
            std::unique_ptr<DataSetCopy> before;
            hr = ComBoundary([&]() -> HRESULT {
                const HRESULT copied =
                    CopyDataSetRecords(DocumentRecords(), Query<IParameterAttributes>().Get(), &before);
                return FAILED(copied) ? copied : StoreParameterDocument(dom.Get(), result, &completed);
            });
            if (IsMemoryFailure(hr)) {
                *result = VARIANT_FALSE;
                completed = false;
                if (before != nullptr)
                    ComBoundary([&] { return before->PutBack(); });
                PutBackDocumentChangeMarks(marks);
            }
            const HRESULT unlocked = GiveBackDocumentLock();
            SetDocumentBulkUpdate(false);
            if (FAILED(hr))
                return hr;
            if (FAILED(unlocked))
                return unlocked;
            if (!completed)
                return hr;
        }
        if (*result == VARIANT_FALSE) {
            // The translation is the file's text: it is reported as it is, never as a format.
            ScopedBstr message;
            GetToolkitMessage(Identity(), kMessageSetParametersFailed, message.Receive());
            ReportMessage(m, "%s", WideToAnsi(message.View()).c_str());
        }
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::TakeDocumentLock(bool* taken)
{
    *taken = false;
    DtmMembers& m = Members();
    // Locked by another holder, or a call of the DTM's on its way to the frame (a request
    // whose answer is not this document's to wait for, or a give-back that lets the lock go):
    // the document is refused as by the frame.
    if (m.lockedByFrame || DataSetLockOnItsWay(m))
        return S_OK;
    if (m.dataSetLock == DataSetLock::Free && !m.container)
        return S_OK;
    // The document holds the lock from its request on: a view closed while the frame is asked
    // leaves the lock with the document. An open view that counts for the lock keeps it after
    // the document, and is told by the request whether it may edit.
    ++m.documentLocks;
    // Whatever the frame's loop throws at the request, the count is settled below.
    const HRESULT hr = ComBoundary([&] { return BringDataSetLockToHolders(RefusedGiveBack::Silent); });
    if (DataSetLockHeld(m)) {
        *taken = true;
        return S_OK;
    }
    --m.documentLocks;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT FdtServicesPart::GiveBackDocumentLock()
{
    DtmMembers& m = Members();
    if (m.documentLocks > 0)
        --m.documentLocks;
    // The last holder gives it back: an open view that counts for it keeps it. Only the
    // give-back's own failure, which keeps the lock, is the document's: a view that asked
    // during it and failed to get the lock has heard so itself.
    HRESULT hr = ComBoundary([&] { return BringDataSetLockToHolders(RefusedGiveBack::Silent); });
    // A give-back that ran out of memory is made once more: the document's lock is not kept.
    if (IsMemoryFailure(hr) && DataSetLockHeld(m))
        hr = ComBoundary([&] { return BringDataSetLockToHolders(RefusedGiveBack::Silent); });
    return FAILED(hr) && DataSetLockHeld(m) ? hr : S_OK;
}

HRESULT FdtServicesPart::StoreParameterDocument(IXMLDOMDocument2* document, VARIANT_BOOL* result, bool* completed)
{
    const ScopedBstr tagPath(u"FDT/DtmDevice/@fdt:tag");
    ScopedVariant tag;
    if (const HRESULT read = GetXmlNodeValue(document, tagPath.Get(), tag.Receive(), VT_BSTR); FAILED(read))
        return MemoryFailureOr(read, S_FALSE);
    auto access = Query<IParameterAccess>();
    if (!access)
        return E_NOINTERFACE;
    HRESULT hr = IsWrittenForHeldTag(access.Get(), tag.Get()) ? S_OK : access->SetParameterValue(ScopedVariant(kTagId), tag);
    if (FAILED(hr))
        return hr;
    auto bus = Query<IBusInformation>();
    if (!bus)
        return E_NOINTERFACE;
    VARIANT_BOOL done = VARIANT_FALSE;
    hr = bus->SetBusInformation(document, &done);
    if (FAILED(hr))
        return hr;

    FdtVariableIndex variables;
    hr = variables.Build(document);
    if (FAILED(hr))
        return hr;
    if (variables.Count() == 0) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    const DataSet& records = DocumentRecords();
    const std::vector<std::u16string>* names = DocumentVariableNames();
    auto decoder = Query<IDeviceCommunication>();
    LONG read = 0;
    for (LONG i = 0; i < records.Count(); ++i) {
        // What the store may change of the record is read before it runs.
        const DataSetRecord& record = records.RecordAt(i);
        const LONG exportKind = record.ExportKind(), kind = record.Kind(), id = record.Id();
        const VARTYPE vartype = record.VarType();
        const DWORD stateFlags = record.StateFlags();
        if (exportKind != kExportDisplay && exportKind != kExportVariant)
            continue;
        const std::size_t index = static_cast<std::size_t>(i);
        IXMLDOMNode* variable = variables.Find(names != nullptr && index < names->size()
                                                   ? std::u16string_view((*names)[index])
                                                   : record.Name());
        if (variable == nullptr)
            continue;
        ScopedVariant value;
        HRESULT valueRead = S_OK;
        if (exportKind == kExportVariant) {
            const ScopedBstr variantPath(u"fdt:Value/fdt:Variant");
            ComPtr<IXMLDOMNode> typed;
            if (IsMemoryFailure(hr = variable->selectSingleNode(variantPath.Get(), typed.GetAddressOf())))
                return hr;
            valueRead = ReadFdtValue(value.Receive(), typed.Get());
            valueRead = valueRead == S_OK ? S_OK : MemoryFailureOr(valueRead, E_FAIL);
        } else {
            valueRead = ReadFdtDisplayValue(value.Receive(), variable, vartype, decoder.Get());
        }
        // A value that could not be read for want of memory fails the store, which is taken back.
        if (IsMemoryFailure(valueRead))
            return valueRead;
        // The text GetParameters writes for the value the record holds may read as another value
        // (a NaN without its payload, blanks for characters XML cannot carry): the record then
        // keeps its own value, and the variable counts as read.
        const bool unchanged = SUCCEEDED(valueRead) && IsUnchangedValue(value.Get(), record.Value());
        const bool ownText = !unchanged && IsWrittenValueText(variable, exportKind, record.Value());
        if (FAILED(valueRead) && !ownText)
            continue;
        ++read;
        if (ownText)
            continue;
        // The value was converted to the record's type: whatever the store's consequences
        // answer (a relation), the value is stored.
        if (IsWritableForDocument(kind, stateFlags) &&
            IsMemoryFailure(hr = access->SetParameterValue(ScopedVariant(static_cast<ULONG>(id)), value)))
            return hr;
    }
    *result = read >= variables.Count() ? VARIANT_TRUE : VARIANT_FALSE;
    *completed = true;
    return S_OK;
}

}  // namespace k7140
