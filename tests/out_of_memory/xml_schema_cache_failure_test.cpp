// The XDR schema cache when memory runs out part way through adding a schema: a namespace is
// listed only with its schema in the cache, and the cache goes on as before. A load validated
// against the cache that runs out of memory answers E_OUTOFMEMORY and leaves the document as it
// was. Both answer codes, never an exception, whether operator new or libxml2 ran out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/xml_allocation_failure.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace {

namespace fa = failing_allocation;
namespace xf = xml_allocation_failure;

// Arms the nth allocation of operator new or of libxml2.
void Arm(bool libxml, std::size_t n) { libxml ? xf::FailNth(n) : fa::FailNth(n); }
// Stops both countdowns, whichever was armed, so no failure outlives the call. It answers whether
// the armed allocation was reached, which ends each sweep at the first n that the call never got
// to.
bool Disarm(bool libxml)
{
    fa::StopFailing();
    xf::StopFailing();
    return libxml ? xf::Failed() : fa::Failed();
}
const char* NameOf(bool libxml) { return libxml ? "libxml2" : "operator new"; }

ComPtr<IXMLDOMSchemaCollection> NewCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf()));
    return cache;
}

// The namespaces the cache lists, in order.
std::u16string Listed(IXMLDOMSchemaCollection* cache)
{
    // The listing runs with operator new unable to fail, so reading the cache cannot itself spend
    // an armed failure.
    fa::NoFailures quiet;
    LONG length = 0;
    cache->get_length(&length);
    std::u16string listed;
    for (LONG i = 0; i < length; ++i) {
        ScopedBstr uri;
        cache->get_namespaceURI(i, uri.Receive());
        // Each namespace ends with a semicolon: One.xml then Two.xml lists as
        // "x-schema:One.xml;x-schema:Two.xml;".
        listed += std::u16string(uri.View()) + u";";
    }
    return listed;
}

class SchemaCacheFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per process id, so runs side by side do not write over each other's schema
        // files.
        folder_ = std::filesystem::path(::testing::TempDir()) / ("k7140-oom-schemas-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (const char* name : {"One.xml", "Two.xml"})
            std::ofstream(folder_ / name) << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                             "<ElementType name=\"R\" content=\"empty\"/></Schema>";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Makes Two.xml's path variant ahead of the sweep, so its allocations are not among those
    // counted. AddTwo reads twoPath_ and needs this called first.
    void PrepareTwo()
    {
        const std::string path = (folder_ / "Two.xml").string();
        twoPath_ = ScopedVariant(std::u16string(path.begin(), path.end()));
    }

public:
    // Builds its arguments inside the call, so an armed failure can land on them; the sweeps use
    // AddTwo instead.
    HRESULT Add(IXMLDOMSchemaCollection* cache, const char* name) const
    {
        const std::string path = (folder_ / name).string();
        // The namespace is the file name after "x-schema:", so "One.xml" gives "x-schema:One.xml".
        const std::u16string ns = u"x-schema:" + std::u16string(name, name + std::char_traits<char>::length(name));
        return cache->add(ScopedBstr(ns).Get(), ScopedVariant(std::u16string(path.begin(), path.end())).Get());
    }
    // The add of Two.xml, its arguments made before the failures are armed.
    HRESULT AddTwo(IXMLDOMSchemaCollection* cache) const { return cache->add(twoNamespace_.Get(), twoPath_.Get()); }

    // A schema file of its own for each name, so that each is read anew (the cache keeps the
    // schema of a file it read).
    std::u16string NewSchemaFile(const std::string& name) const
    {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                               "<ElementType name=\"R\" content=\"empty\"/></Schema>";
        const std::string text = path.string();
        return std::u16string(text.begin(), text.end());
    }

private:
    std::filesystem::path folder_;
    ScopedBstr twoNamespace_{u"x-schema:Two.xml"};
    ScopedVariant twoPath_;
};

// One way of bringing Two.xml's namespace into a cache that already holds One.xml. Captureless
// lambdas convert to the function pointer.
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
    // add reads Two.xml through AddTwo; addCollection copies from full, and only addCollection
    // uses the third argument.
    const CacheChange changes[] = {
        {"add", [](const SchemaCacheFailure& f, IXMLDOMSchemaCollection* cache,
                   IXMLDOMSchemaCollection*) { return f.AddTwo(cache); }},
        {"addCollection", [](const SchemaCacheFailure&, IXMLDOMSchemaCollection* cache,
                             IXMLDOMSchemaCollection* from) { return cache->addCollection(from); }},
    };
    // Done before the hooks and any arming, so each sweep's counts start at the change itself.
    PrepareTwo();
    ASSERT_TRUE(xf::SetUpLibxml());
    // Made after SetUpLibxml, so the failing allocator sits below the counting hooks libxml2
    // already calls. It is kept for all four sweeps, each change with each allocator.
    const xf::XmlAllocationHooks hooks;
    for (const CacheChange& change : changes)
    for (const bool libxml : {false, true}) {
        bool reached = true;
        // reached starts true so that n=1 runs. The round whose armed allocation is never reached
        // ran whole and is the last.
        for (std::size_t n = 1; reached; ++n) {
            const ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
            // A new cache holding One.xml each round, so a failed change never carries into the
            // next round.
            ASSERT_EQ(Add(cache.Get(), "One.xml"), S_OK);
            HRESULT result = S_OK;
            bool threw = false;
            Arm(libxml, n);
            try {
                result = change.call(*this, cache.Get(), full.Get());
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            reached = Disarm(libxml);
            EXPECT_FALSE(threw) << change.name << ", " << NameOf(libxml) << " failing at " << n;
            // A throw counts as a failure for the listing check, though it is reported on its own
            // as well.
            const bool failed = threw || FAILED(result);
            // A failed change must list only One.xml's namespace; a successful one must list both.
            EXPECT_EQ(Listed(cache.Get()), failed ? u"x-schema:One.xml;" : both)
                << change.name << ", " << NameOf(libxml) << " failing at " << n;
            // Made again, the change lists each namespace once.
            EXPECT_EQ(change.call(*this, cache.Get(), full.Get()), S_OK);
            // Repeating the change must succeed and list Two.xml once, whether the first try added
            // it or not.
            EXPECT_EQ(Listed(cache.Get()), both) << change.name << " again after failing at " << n;
        }
    }
}

// A document of the schema's namespace that the schema refuses (R holds nothing, where a schema
// that lost R's content would take any), loaded with the cache: its text and parse error.
std::u16string StateOf(IXMLDOMDocument2* doc);
// The document first holds <before/>, then gets the cache as its schemas and loads the R element.
// With the default rest and ns "x-schema:One.xml", the text is <R
// xmlns="x-schema:One.xml">text</R>, which R's empty content refuses.
std::u16string LoadedWith(IXMLDOMSchemaCollection* cache, const std::u16string& ns,
                          std::u16string_view rest = u">text</R>")
{
    ComPtr<IXMLDOMDocument2> doc = xf::Loaded(u"<before/>");
    ScopedVariant schemas;
    schemas.Set(static_cast<IUnknown*>(cache));
    doc->putref_schemas(schemas.Get());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    doc->loadXML(ScopedBstr(u"<R xmlns=\"" + ns + u"\"" + std::u16string(rest)).Get(), &loaded);
    return StateOf(doc.Get());
}

// A schema file read while libxml2 ran out of memory is not kept with parts left out: the
// file read again, with memory enough, validates as it does.
TEST_F(SchemaCacheFailure, ASchemaReadWhileMemoryRanOutIsNotKept)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    // The hooks are in place but unarmed, so the reference is read with memory enough.
    const std::u16string reference = [&] {
        const ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
        const std::u16string path = NewSchemaFile("Reference.xml");
        EXPECT_EQ(cache->add(ScopedBstr(u"x-schema:Reference.xml").Get(), ScopedVariant(path).Get()), S_OK);
        return LoadedWith(cache.Get(), u"x-schema:Reference.xml");
    }();
    // Without an error in the reference, a schema that lost R's content would look the same as a
    // whole one.
    ASSERT_NE(reference.find(u"(error)"), std::u16string::npos);
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        // A name per round, Read1.xml, Read2.xml and so on, each with its own namespace and file.
        const std::string name = "Read" + std::to_string(n) + ".xml";
        const std::u16string ns = u"x-schema:" + std::u16string(name.begin(), name.end());
        const ScopedBstr nsText(ns);
        const ScopedVariant path(NewSchemaFile(name));
        // failing takes the armed add; again is a fresh cache for the check that follows.
        const ComPtr<IXMLDOMSchemaCollection> failing = NewCache(), again = NewCache();
        xf::FailNth(n);
        const HRESULT hr = failing->add(nsText.Get(), path.Get());
        xf::StopFailing();
        reached = xf::Failed();
        EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << "failing at " << n;
        // The same file added to a second cache with memory enough must succeed. If a read cut
        // short had been kept for the file, this add would get it.
        ASSERT_EQ(again->add(nsText.Get(), path.Get()), S_OK) << "failing at " << n;
        std::u16string expected = reference;
        // Puts the round's name wherever the reference has Reference.xml (13 characters). For n=3,
        // each "Reference.xml" becomes "Read3.xml", and the search goes on past the replacement.
        for (std::size_t at = expected.find(u"Reference.xml"); at != std::u16string::npos;
             at = expected.find(u"Reference.xml", at + 1))
            expected.replace(at, 13, std::u16string(name.begin(), name.end()));
        EXPECT_EQ(LoadedWith(again.Get(), ns), expected) << "failing at " << n;
    }
}

// The text and the parse error of a document.
std::u16string StateOf(IXMLDOMDocument2* doc)
{
    // Read with operator new unable to fail, so the state reported is not cut short by an armed
    // failure.
    const fa::NoFailures quiet;
    ScopedBstr xml, reason;
    doc->get_xml(xml.Receive());
    ComPtr<IXMLDOMParseError> error;
    LONG code = 0;
    doc->get_parseError(error.GetAddressOf());
    error->get_errorCode(&code);
    error->get_reason(reason.Receive());
    // Gives the text, "| ", the reason, then " (error)" for a nonzero error code, so a refused
    // document's state ends in "(error)".
    return std::u16string(xml.View()) + u"| " + std::u16string(reason.View()) + (code != 0 ? u" (error)" : u"");
}

TEST_F(SchemaCacheFailure, ALoadValidatedAgainstTheCacheFailsWithoutAChange)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    const ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
    ASSERT_EQ(Add(cache.Get(), "One.xml"), S_OK);
    const ScopedBstr valid(u"<R xmlns=\"x-schema:One.xml\"/>");
    const ScopedBstr invalid(u"<R xmlns=\"x-schema:One.xml\"><extra/></R>");
    // Each document starts as <before a="1"/> with the cache as its schemas, so a failed load can
    // be told from one that took.
    auto newDocument = [&] {
        ComPtr<IXMLDOMDocument2> doc = xf::Loaded(u"<before a=\"1\"/>");
        ScopedVariant schemas;
        schemas.Set(static_cast<IUnknown*>(cache.Get()));
        EXPECT_EQ(doc->putref_schemas(schemas.Get()), S_OK);
        return doc;
    };
    for (const ScopedBstr* text : {&valid, &invalid}) {
        // untouched keeps the starting state; loaded shows what a full load gives, valid or
        // refused, before any failure is armed.
        const ComPtr<IXMLDOMDocument2> untouched = newDocument(), loaded = newDocument();
        VARIANT_BOOL done = VARIANT_FALSE;
        // Checked with SUCCEEDED rather than S_OK, since a refused document can answer a success
        // code other than S_OK.
        ASSERT_TRUE(SUCCEEDED(loaded->loadXML(text->Get(), &done)));
        const std::u16string before = StateOf(untouched.Get()), after = StateOf(loaded.Get());
        for (const bool libxml : {false, true}) {
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                const ComPtr<IXMLDOMDocument2> doc = newDocument();
                HRESULT result = S_OK;
                bool threw = false;
                Arm(libxml, n);
                try {
                    result = doc->loadXML(text->Get(), &done);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                reached = Disarm(libxml);
                // ASSERT ends the test at the first throw, and the hooks' destructor still puts
                // the saved allocator back.
                ASSERT_FALSE(threw) << NameOf(libxml) << " failing at " << n;
                EXPECT_TRUE(SUCCEEDED(result) || result == E_OUTOFMEMORY) << NameOf(libxml) << " failing at " << n;
                // A failed load must leave the starting state and a successful one the full load's
                // state, never anything in between.
                EXPECT_EQ(StateOf(doc.Get()), FAILED(result) ? before : after) << NameOf(libxml) << " failing at " << n;
            }
        }
    }
}

// The text of a document and the data types validation gave its nodes.
std::u16string TypedStateOf(IXMLDOMDocument2* doc)
{
    // XPath lists every node and attribute of the document. Each adds "|" followed by its data
    // type when that type is a string; an untyped one adds "|" alone.
    const fa::NoFailures quiet;
    std::u16string state;
    ScopedBstr xml;
    doc->get_xml(xml.Receive());
    state += xml.View();
    ComPtr<IXMLDOMNodeList> nodes;
    doc->selectNodes(ScopedBstr(u"//node()|//@*").Get(), nodes.GetAddressOf());
    // ReleaseAndGetAddressOf lets each node go before the next is taken. The loop ends at an
    // answer other than S_OK or at a null node.
    for (ComPtr<IXMLDOMNode> node; nodes->nextNode(node.ReleaseAndGetAddressOf()) == S_OK && node;) {
        ScopedVariant type;
        node->get_dataType(type.Receive());
        state += u"|";
        if (type.Get().vt == VT_BSTR)
            state += std::u16string(type.Get().bstrVal);
    }
    return state;
}

// validate() on a loaded document adds the attributes the schema defaults and types its nodes;
// where memory runs out part way it answers E_OUTOFMEMORY and takes both back.
TEST_F(SchemaCacheFailure, AFailedValidateTakesBackItsDefaultsAndTypes)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    const ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
    {
        // The schema file is a temporary of its own, removed once added; after that the test uses
        // only what the cache read.
        const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                           ("k7140-oom-typed-" + std::to_string(::getpid()) + ".xml");
        // a defaults to 7 and is an int, b defaults to x, N holds int text, and R takes a, b and
        // any number of N.
        std::ofstream(path) << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\" "
                               "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
                               "<AttributeType name=\"a\" default=\"7\" dt:type=\"int\"/>"
                               "<AttributeType name=\"b\" default=\"x\"/>"
                               "<ElementType name=\"N\" content=\"textOnly\" dt:type=\"int\"/>"
                               "<ElementType name=\"R\" content=\"eltOnly\"><attribute type=\"a\"/>"
                               "<attribute type=\"b\"/><element type=\"N\" maxOccurs=\"*\"/></ElementType></Schema>";
        const std::string text = path.string();
        ASSERT_EQ(cache->add(ScopedBstr(u"x-schema:Typed.xml").Get(), ScopedVariant(std::u16string(text.begin(), text.end())).Get()),
                  S_OK);
        std::filesystem::remove(path);
    }
    auto newDocument = [&] {
        // R has neither a nor b, so validate has defaults to add, and N's texts to type.
        ComPtr<IXMLDOMDocument2> doc = xf::Loaded(u"<R xmlns=\"x-schema:Typed.xml\"><N>5</N><N>6</N></R>");
        ScopedVariant schemas;
        schemas.Set(static_cast<IUnknown*>(cache.Get()));
        EXPECT_EQ(doc->putref_schemas(schemas.Get()), S_OK);
        return doc;
    };
    const ComPtr<IXMLDOMDocument2> reference = newDocument();
    const std::u16string before = TypedStateOf(reference.Get());
    ASSERT_EQ(reference->validate(nullptr), S_OK);
    const std::u16string after = TypedStateOf(reference.Get());
    // Validation must change the state, or taking its work back could not be seen.
    ASSERT_NE(before, after);
    for (const bool libxml : {false, true}) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            const ComPtr<IXMLDOMDocument2> doc = newDocument();
            ComPtr<IXMLDOMParseError> error;
            HRESULT result = S_OK;
            bool threw = false;
            Arm(libxml, n);
            try {
                result = doc->validate(error.GetAddressOf());
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            reached = Disarm(libxml);
            ASSERT_FALSE(threw) << NameOf(libxml) << " failing at " << n;
            EXPECT_TRUE(result == S_OK || result == E_OUTOFMEMORY) << NameOf(libxml) << " failing at " << n;
            // A failure must leave the state from before validation, with no defaults and no
            // types; a success must give the reference's state.
            EXPECT_EQ(TypedStateOf(doc.Get()), FAILED(result) ? before : after) << NameOf(libxml) << " failing at " << n;
        }
    }
}

// A schema file longer than a first read buffer, with an enumeration of long values, added while
// operator new runs out: the cache answers E_OUTOFMEMORY or holds the schema whole, every value
// of the enumeration with it; a schema read part way is never kept for the file.
TEST_F(SchemaCacheFailure, ASchemaReadWhileOperatorNewRanOutKeepsEveryValue)
{
    // 600 spaces put the enumeration past a first read buffer.
    const std::string padding(600, ' ');
    const std::string schemaText =
        "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\" xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">" +
        padding +
        "<AttributeType name=\"k\" dt:type=\"enumeration\" "
        "dt:values=\"a-first-value-of-some-length a-second-value-of-some-length a-third-value-of-some-length\"/>"
        "<ElementType name=\"R\" content=\"empty\"><attribute type=\"k\"/></ElementType></Schema>";
    // The document's k is the third value, so it validates only if the schema kept the enumeration
    // whole; a lost value shows as "(error)".
    auto documentState = [](IXMLDOMSchemaCollection* cache, const std::u16string& ns) {
        return LoadedWith(cache, ns, u" k=\"a-third-value-of-some-length\"/>");
    };
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        // A file and namespace per round, such as Values2.xml and x-schema:Values2.xml, so each
        // add reads its file anew.
        const std::string name = "Values" + std::to_string(n) + ".xml";
        const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                           ("k7140-oom-" + std::to_string(::getpid()) + "-" + name);
        std::ofstream(path) << schemaText;
        const std::string pathText = path.string();
        const std::u16string ns = u"x-schema:" + std::u16string(name.begin(), name.end());
        const ScopedBstr nsText(ns);
        const ScopedVariant pathVariant(std::u16string(pathText.begin(), pathText.end()));
        const ComPtr<IXMLDOMSchemaCollection> failing = NewCache(), again = NewCache();
        HRESULT hr = S_OK;
        bool threw = false;
        fa::FailNth(n);
        try {
            hr = failing->add(nsText.Get(), pathVariant.Get());
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        fa::StopFailing();
        reached = fa::Failed();
        ASSERT_FALSE(threw) << "failing at " << n;
        ASSERT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << "failing at " << n;
        // A cache that answered S_OK while memory ran out must hold every value.
        if (hr == S_OK) {
            EXPECT_EQ(documentState(failing.Get(), ns).find(u"(error)"), std::u16string::npos) << "failing at " << n;
        }
        // A second cache reading the same file with memory enough must hold it whole too, which
        // shows no part-read schema was kept for the file.
        ASSERT_EQ(again->add(nsText.Get(), pathVariant.Get()), S_OK) << "failing at " << n;
        EXPECT_EQ(documentState(again.Get(), ns).find(u"(error)"), std::u16string::npos) << "failing at " << n;
        // Removed each round, so the temporary folder does not keep one file per n.
        std::filesystem::remove(path);
    }
}

}  // namespace
