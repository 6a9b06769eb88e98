// The XDR schema cache when memory runs out part way through adding a schema: a namespace is
// listed only with its schema in the cache, and the cache goes on as before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace {

namespace fa = failing_allocation;

ComPtr<IXMLDOMSchemaCollection> NewCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf()));
    return cache;
}

// The namespaces the cache lists, in order.
std::u16string Listed(IXMLDOMSchemaCollection* cache)
{
    fa::NoFailures quiet;
    LONG length = 0;
    cache->get_length(&length);
    std::u16string listed;
    for (LONG i = 0; i < length; ++i) {
        ScopedBstr uri;
        cache->get_namespaceURI(i, uri.Receive());
        listed += std::u16string(uri.View()) + u";";
    }
    return listed;
}

class SchemaCacheFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::path(::testing::TempDir()) / ("k7140-oom-schemas-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (const char* name : {"One.xml", "Two.xml"})
            std::ofstream(folder_ / name) << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                             "<ElementType name=\"R\" content=\"empty\"/></Schema>";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

public:
    HRESULT Add(IXMLDOMSchemaCollection* cache, const char* name) const
    {
        const std::string path = (folder_ / name).string();
        const std::u16string ns = u"x-schema:" + std::u16string(name, name + std::char_traits<char>::length(name));
        return cache->add(ScopedBstr(ns).Get(), ScopedVariant(std::u16string(path.begin(), path.end())).Get());
    }

private:
    std::filesystem::path folder_;
};

struct CacheChange {
    const char* name;
    HRESULT (*call)(const SchemaCacheFailure& fixture, IXMLDOMSchemaCollection* cache, IXMLDOMSchemaCollection* full);
};

TEST_F(SchemaCacheFailure, ANamespaceIsListedOnlyWithItsSchema)
{
    // A cache holding both schemas, whose files are read once and shared from then on.
    const ComPtr<IXMLDOMSchemaCollection> full = NewCache();
    ASSERT_EQ(Add(full.Get(), "One.xml"), S_OK);
    ASSERT_EQ(Add(full.Get(), "Two.xml"), S_OK);
    const std::u16string both = u"x-schema:One.xml;x-schema:Two.xml;";
    const CacheChange changes[] = {
        {"add", [](const SchemaCacheFailure& f, IXMLDOMSchemaCollection* cache,
                   IXMLDOMSchemaCollection*) { return f.Add(cache, "Two.xml"); }},
        {"addCollection", [](const SchemaCacheFailure&, IXMLDOMSchemaCollection* cache,
                             IXMLDOMSchemaCollection* from) { return cache->addCollection(from); }},
    };
    for (const CacheChange& change : changes) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            const ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
            ASSERT_EQ(Add(cache.Get(), "One.xml"), S_OK);
            HRESULT result = S_OK;
            bool threw = false;
            fa::FailNth(n);
            try {
                result = change.call(*this, cache.Get(), full.Get());
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            fa::StopFailing();
            reached = fa::Failed();
            const bool failed = threw || FAILED(result);
            EXPECT_EQ(Listed(cache.Get()), failed ? u"x-schema:One.xml;" : both) << change.name << " failing at " << n;
            // Made again, the change lists each namespace once.
            EXPECT_EQ(change.call(*this, cache.Get(), full.Get()), S_OK);
            EXPECT_EQ(Listed(cache.Get()), both) << change.name << " again after failing at " << n;
        }
    }
}

}  // namespace
