// IFdtEvents: what the frame tells the DTM about its neighbours and its data set: parameter
// and channel changes made outside it, and the frame's lock of its data set.
#include "dtm/data_set_lock.h"
#include "dtm/fdt_services_part.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {
namespace {

// The host notification that tells the user interfaces whether they may edit.
constexpr ULONG kNotifyEditable = 9994;

// The XML text of the element that query selects: S_FALSE when there is none, E_FAIL when the
// selection or the serialisation fails.
HRESULT SelectedElementText(IXMLDOMDocument2* document, const OLECHAR* query, ScopedBstr* text)
{
    const ScopedBstr path(query);
    ComPtr<IXMLDOMNode> node;
    if (FAILED(document->selectSingleNode(path.Get(), node.GetAddressOf())))
        return E_FAIL;
    if (node == nullptr)
        return S_FALSE;
    return SUCCEEDED(node->get_xml(text->Receive())) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT FdtServicesPart::OnChildParameterChanged(BSTR)
{
    return ComBoundary([&]() -> HRESULT {
        return S_FALSE;  // the changes of child DTMs are not followed
    });
}

HRESULT FdtServicesPart::OnParameterChanged(BSTR, BSTR document)
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        if (m.xmlHandler == nullptr)
            return E_POINTER;
        ComPtr<IXMLDOMDocument2> loaded;
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = m.xmlHandler->LoadXMLDocument(document, loaded.GetAddressOf(), &ok);
        if (FAILED(hr))
            return hr;
        if (ok != VARIANT_TRUE)
            return S_FALSE;

        ScopedBstr parameters;
        hr = SelectedElementText(loaded.Get(), u"OnParameterChangedDocument/PARAMETERS", &parameters);
        if (FAILED(hr))
            return S_FALSE;
        if (hr == S_OK) {
            auto reader = Query<IParameterDocument>();
            if (reader == nullptr || FAILED(reader->SetParameterDocument(parameters.Get())))
                return S_FALSE;
        }

        ScopedBstr channels;
        hr = SelectedElementText(loaded.Get(), u"OnParameterChangedDocument/ChannelCollection", &channels);
        if (FAILED(hr))
            return S_FALSE;
        if (hr == S_FALSE)
            return S_OK;
        auto collection = Query<IChannelCollection>();
        if (collection == nullptr)
            return S_OK;
        return SUCCEEDED(collection->SetChannelCollection(channels.Get())) ? S_OK : S_FALSE;
    });
}

HRESULT FdtServicesPart::OnLockDataSet(BSTR, BSTR)
{
    return ComBoundary([&]() -> HRESULT {
        Members().lockedByFrame = true;
        if (auto services = Query<IUserInterfaceServices>()) {
            const HRESULT hr = services->BroadcastNotification(ScopedVariant(static_cast<LONG>(kNotifyEditable)), ScopedVariant(false));
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    });
}

HRESULT FdtServicesPart::OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        m.lockedByFrame = false;
        ScopedBstr tag;
        if (auto control = Query<IStateControl>()) {
            const HRESULT hr = control->GetSystemTag(tag.Receive());
            if (FAILED(hr))
                return hr;
        }
        // The DTM takes the lock again only while one of its functions edits the data set, and
        // once: free, it asks, and the views hear the frame's answer; held, the views told that
        // another holder had the data set may edit again. Its request on its way may carry an
        // answer older than this: it decides again once that call has returned. A give-back on its
        // way decides again once answered.
        switch (m.dataSetLock) {
        case DataSetLock::Asking:
            m.unlockHeardWhileAsking = true;
            break;
        case DataSetLock::Free:
            if (DataSetLockCount() != 0 && m.container != nullptr) {
                const HRESULT hr = BringDataSetLockToHolders();
                if (FAILED(hr))
                    return hr;
            }
            break;
        case DataSetLock::Held:
            if (DataSetLockCount() != 0 && ViewsMayEdit(m))
                TellUserInterfacesEditable(Identity());
            break;
        case DataSetLock::GivingBack:
            break;
        }
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

}  // namespace k7140
