// The XMLSchemaCache: XDR schemas by namespace. Adding a namespace again replaces its
// schema; documents that use the cache validate against a snapshot taken at load.
#include <mutex>

#include "platform/msxml/dom_internal.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

class SchemaCollection : public ComObjectRoot, public DispatchImpl<IXMLDOMSchemaCollection>, public ISchemaSetSource {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<SchemaCollection, IXMLDOMSchemaCollection>(),
            InterfaceEntry<SchemaCollection, IDispatch, IXMLDOMSchemaCollection>(),
            InterfaceEntry<SchemaCollection, ISchemaSetSource>(),
        };
        return map;
    }

    HRESULT add(BSTR namespaceURI, VARIANT location) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            const std::string ns = Utf16ToUtf8(BstrView(namespaceURI));
            if (location.vt == VT_NULL || location.vt == VT_EMPTY) {
                Remove(ns);
                return S_OK;
            }
            if (location.vt != VT_BSTR)
                return E_INVALIDARG;
            XdrLoadError error;
            std::shared_ptr<const XdrSchema> schema = LoadXdrSchema(Utf16ToUtf8(BstrView(location.bstrVal)), &error);
            if (schema == nullptr)
                return FAILED(error.code) ? error.code : E_FAIL;
            std::lock_guard guard(lock_);
            // The namespace is listed only with its schema in the set: the set is made first, and
            // becomes the collection's once nothing can fail.
            auto next = std::make_shared<SchemaSet>(*set_);
            const bool added = next->find(ns) == next->end();
            (*next)[ns] = std::move(schema);
            if (added)
                order_.push_back(ns);
            set_ = std::move(next);
            return S_OK;
        }));
    }
    HRESULT get(BSTR, IXMLDOMNode** schema) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (schema == nullptr)
                return E_POINTER;
            *schema = nullptr;
            return E_NOTIMPL;
        }), schema);
    }
    HRESULT remove(BSTR namespaceURI) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            Remove(Utf16ToUtf8(BstrView(namespaceURI)));
            return S_OK;
        }));
    }
    HRESULT get_length(LONG* length) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (length == nullptr)
                return E_POINTER;
            std::lock_guard guard(lock_);
            *length = static_cast<LONG>(order_.size());
            return S_OK;
        }), length);
    }
    HRESULT get_namespaceURI(LONG index, BSTR* uri) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (uri == nullptr)
                return E_POINTER;
            *uri = nullptr;
            std::lock_guard guard(lock_);
            if (index < 0 || static_cast<std::size_t>(index) >= order_.size())
                return E_INVALIDARG;
            *uri = AllocBstrFromUtf8(order_[static_cast<std::size_t>(index)]);
            return *uri != nullptr ? S_OK : E_OUTOFMEMORY;
        }), uri);
    }
    HRESULT addCollection(IXMLDOMSchemaCollection* other) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            ComPtr<ISchemaSetSource> source;
            if (other == nullptr || FAILED(other->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()))))
                return E_INVALIDARG;
            const std::shared_ptr<const SchemaSet> theirs = source->Snapshot();
            std::lock_guard guard(lock_);
            auto next = std::make_shared<SchemaSet>(*set_);
            std::vector<std::string> order = order_;
            for (const auto& [ns, schema] : *theirs) {
                if (next->find(ns) == next->end())
                    order.push_back(ns);
                (*next)[ns] = schema;
            }
            order_.swap(order);
            set_ = std::move(next);
            return S_OK;
        }));
    }

    std::shared_ptr<const SchemaSet> Snapshot() override
    {
        std::lock_guard guard(lock_);
        return set_;
    }

private:
    bool Remove(const std::string& ns)
    {
        std::lock_guard guard(lock_);
        if (set_->find(ns) == set_->end())
            return false;
        auto next = std::make_shared<SchemaSet>(*set_);
        next->erase(ns);
        set_ = std::move(next);
        std::erase(order_, ns);
        return true;
    }

    std::mutex lock_;
    std::shared_ptr<const SchemaSet> set_ = std::make_shared<SchemaSet>();
    std::vector<std::string> order_;
};

}  // namespace
}  // namespace msxml

HRESULT MsxmlCreateInstance(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (clsid == CLSID_DOMDocument)
        return ComObject<msxml::DomDocument>::CreateInstance(iid, object);
    if (clsid == CLSID_XMLSchemaCache)
        return ComObject<msxml::SchemaCollection>::CreateInstance(iid, object);
    return REGDB_E_CLASSNOTREG;
}
