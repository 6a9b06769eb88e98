// Where memory runs out part way through a call that builds or stores a document, the call fails,
// or answers exactly what it answers with memory enough: no part of a document is passed over for
// want of memory under S_OK. A store that fails leaves the data set, the tag, the modified mark
// and the lock as they were. The k-th allocation of the call fails, for a sample of k (every k
// with K7140_FULL_SWEEP set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dtm/channel_test_dtm.h"
#include "dataset/parameters_document.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/dtm_translation.h"
#include "xml/enumeration_translation.h"
#include "xml/translation_document.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

// Where the allocation that fails comes from: the C++ heap, or libxml2's allocator under the DOM.
struct FailureSource {
    const char* name;
    void (*failNth)(std::size_t);
    void (*stop)();
    bool (*failed)();
    std::size_t dense, stride;  // the sample: every k up to dense, then every stride-th
};

// Every k of the sample (every k with K7140_FULL_SWEEP set), until the call no longer reaches
// its armed allocation: prepare() runs first with nothing armed, check(hr, k) after.
std::size_t Sweep(const FailureSource& source, const std::function<void()>& prepare,
                  const std::function<HRESULT()>& call, const std::function<void(HRESULT, std::size_t)>& check)
{
    const bool full = std::getenv("K7140_FULL_SWEEP") != nullptr;
    std::size_t points = 0;
    for (std::size_t k = 1;; k += full || k < source.dense ? 1 : source.stride) {
        prepare();
        source.failNth(k);
        const HRESULT hr = call();
        source.stop();
        if (!source.failed())
            break;
        ++points;
        check(hr, k);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "failing allocations of " << source.name;
            break;  // one point tells; the rest would repeat it
        }
    }
    return points;
}

constexpr FailureSource kOperatorNew{"operator new", fa::FailNth, fa::StopFailing, fa::Failed, 250, 41};

// Swept through the C++ heap only: libxml2's own parser and XPath do not survive failing
// allocations of its allocator.
using DtmPropagation = ChannelTest;

// A DTM whose parameter document carries all its builders write: a module configuration whose
// channels are listed (topology), bus information, the tag and the exported variables.
struct DocumentDtm : ChannelDtm {
    DocumentDtm()
    {
        dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()));
        EXPECT_EQ(S_OK, SetModules(u"<ModuleList><Module moduleId=\"2\" config=\"94\" name=\"AI &amp; more\"><ChannelList>"
                                   u"<DPChannel tag=\"T\" dataType=\"float\" signalType=\"input\">"
                                   u"<DpAddress bitLength=\"32\"/></DPChannel>"
                                   u"<DPChannel dataType=\"byte\" signalType=\"output\"><DpAddress bitLength=\"8\"/></DPChannel>"
                                   u"</ChannelList></Module></ModuleList>"));
        EXPECT_EQ(S_OK, Add(u"unassigned & more"));
    }
    // Every record's value and state flags, and the modified mark: what a store may change.
    std::vector<std::u16string> Data()
    {
        constexpr LONG kValueField = 0x80, kStateFlagsField = 0x4000;
        ComPtr<IParameterAttributes> attributes;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
        ComPtr<IDataSetModified> modified;
        EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(modified.GetAddressOf())));
        LONG mark = 0;
        EXPECT_EQ(S_OK, modified->GetModified(&mark));
        std::vector<std::u16string> data{mark != 0 ? u"modified" : u"not modified"};
        ScopedVariant count;
        EXPECT_EQ(S_OK, attributes->GetParameterCount(count.Receive()));
        for (ULONG i = 0; i < count.Get().ulVal; ++i) {
            ScopedVariant id, value, flags;
            EXPECT_EQ(S_OK, attributes->GetParameterIdAt(ScopedVariant(i), id.Receive()));
            EXPECT_EQ(S_OK, attributes->GetParameterAttribute(id.Get(), ScopedVariant(kValueField), value.Receive()));
            EXPECT_EQ(S_OK, attributes->GetParameterAttribute(id.Get(), ScopedVariant(kStateFlagsField), flags.Receive()));
            data.push_back(ParameterValueText(value.Get()) + u" " + ParameterValueText(flags.Get()));
        }
        return data;
    }
    std::u16string Document()
    {
        ScopedBstr document;
        EXPECT_EQ(S_OK, parameters->GetParameters(nullptr, document.Receive()));
        return std::u16string(document.View());
    }

    ComPtr<IDtmParameter> parameters;
};


TEST_F(DtmPropagation, TheParameterDocumentIsWholeOrFails)
{
    DocumentDtm d;
    const std::u16string whole = d.Document();
    // The channel topology is kept while the configuration's text stays: two texts of the same
    // modules, in turn, have it built anew at every point.
    ComPtr<IParameterAccess> access;
    ASSERT_EQ(S_OK, d.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf())));
    ScopedVariant configuration;
    ASSERT_EQ(S_OK, access->GetParameterValue(ScopedVariant(103), configuration.Receive()));
    ASSERT_EQ(configuration.type(), VT_BSTR);
    const std::u16string texts[] = {std::u16string(configuration.Get().bstrVal) + u" ",
                                    std::u16string(configuration.Get().bstrVal)};
    bool second = false;
    for (const char16_t* part : {u"<InternalTopology", u"<fdt:ChannelReference idref=\"unassigned &amp; more\"",
                                 u"<BusInformation", u"fdt:tag=\"Norvel K71.40 DTM\"", u"descriptor=", u"<fdt:Display"})
        ASSERT_NE(whole.find(part), std::u16string::npos) << WideToUtf8(part);
    ScopedBstr document;
    const std::size_t points = Sweep(
        kOperatorNew,
        [&] {
            second = !second;
            ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(103), ScopedVariant(texts[second ? 1 : 0])));
        },
        [&] { return d.parameters->GetParameters(nullptr, document.Receive()); },
        [&](HRESULT hr, std::size_t k) {
            if (hr == S_OK)
                EXPECT_TRUE(document.View() == whole) << "allocation " << k << " lost a part under S_OK";
            else
                EXPECT_EQ(document.Get(), nullptr) << "allocation " << k;
        });
    EXPECT_GT(points, kOperatorNew.dense);
    EXPECT_EQ(d.Document(), whole);
}

TEST_F(DtmPropagation, AStoreThatRunsOutOfMemoryIsTakenBackWhole)
{
    auto d = std::make_unique<DocumentDtm>();
    const std::u16string before = d->Document();
    // Another tag, another station address (stored by the bus information) and the first
    // variables of the document, one of them with another value: a small store, done whole.
    const std::size_t exported = before.find(u"<ExportedVariables>");
    const std::u16string end = u"</ExportedVariables>";
    const std::size_t exportedEnd = before.find(end);
    ASSERT_TRUE(exported != std::u16string::npos && exportedEnd != std::u16string::npos);
    std::u16string variables;
    for (std::size_t at = exported, n = 0; n < 3; ++n) {
        const std::size_t from = before.find(u"<fdt:DtmVariable ", at);
        at = before.find(u"</fdt:DtmVariable>", from) + 18;
        variables += before.substr(from, at - from);
    }
    std::u16string changed = before.substr(0, exported) + u"<ExportedVariables><fdt:DtmVariables name=\"ExportedVariables\">" +
                             variables + u"</fdt:DtmVariables>" + before.substr(exportedEnd);
    const auto replace = [&](std::u16string_view from, std::u16string_view to) {
        const std::size_t at = changed.find(from);
        ASSERT_NE(at, std::u16string::npos) << WideToUtf8(std::u16string(from));
        changed.replace(at, from.size(), to);
    };
    replace(u"fdt:tag=\"Norvel K71.40 DTM\"", u"fdt:tag=\"TT 202\"");
    replace(u"busAddress=\"0\"", u"busAddress=\"5\"");
    replace(u"<fdt:Display string=\"30000\"/>", u"<fdt:Display string=\"31000\"/>");
    const ScopedBstr text(changed);
    const std::size_t saveRequests = d->SaveRequests();
    const std::vector<std::u16string> data = d->Data();

    VARIANT_BOOL stored = VARIANT_FALSE;
    // A store costs more: a sparser sample after the first allocations (the load, the lock).
    Sweep(
        {kOperatorNew.name, kOperatorNew.failNth, kOperatorNew.stop, kOperatorNew.failed, 250, 37}, [] {},
        [&] { return d->parameters->SetParameters(nullptr, text.Get(), &stored); },
        [&](HRESULT hr, std::size_t k) {
            EXPECT_EQ(d->self->M().documentLocks, 0u) << "allocation " << k << " kept the lock";
            EXPECT_EQ(d->self->M().dataSetLock, DataSetLock::Free) << "allocation " << k << " kept the lock";
            if (hr == S_OK && stored == VARIANT_TRUE) {
                // Stored whole: the next point goes to a DTM of its own.
                EXPECT_NE(d->Data(), data) << "allocation " << k;
                d = std::make_unique<DocumentDtm>();
                return;
            }
            EXPECT_EQ(stored, VARIANT_FALSE) << "allocation " << k;
            EXPECT_TRUE(d->Data() == data) << "allocation " << k << " left part of the store";
            EXPECT_EQ(d->SaveRequests(), saveRequests) << "allocation " << k;
        });
    // With memory enough the store goes in, and the lock was free to take.
    ASSERT_EQ(S_OK, d->parameters->SetParameters(nullptr, text.Get(), &stored));
    EXPECT_EQ(stored, VARIANT_TRUE);
    EXPECT_NE(d->Document().find(u"fdt:tag=\"TT 202\""), std::u16string::npos);
}

// A few parameters' texts in German, and their English ones the DTM holds.
constexpr char16_t kGerman[] =
    u"<localization><general><languages><language lcid=\"1033\" code=\"en\"/>"
    u"<language lcid=\"1031\" code=\"de\"/></languages></general>"
    u"<DTM><ParameterList>"
    u"<Parameter parId=\"850\"><Name><locale code=\"de\">Zielbetriebsart</locale></Name>"
    u"<Description><locale code=\"de\">Soll-Betriebsart</locale></Description></Parameter>"
    u"<Parameter parId=\"853\"><Name><locale code=\"de\">Istbetriebsart</locale></Name>"
    u"<Description><locale code=\"de\">Ist-Betriebsart</locale></Description></Parameter>"
    u"</ParameterList><EnumerationList>"
    u"<Enumeration id=\"850\"><EnumerationEntry id=\"8\"><locale code=\"de\">Automatik</locale></EnumerationEntry>"
    u"<EnumerationEntry id=\"16\"><locale code=\"de\">Hand</locale></EnumerationEntry></Enumeration>"
    u"<Enumeration id=\"853\"><EnumerationEntry id=\"8\"><locale code=\"de\">Automatik</locale></EnumerationEntry>"
    u"</Enumeration></EnumerationList></DTM></localization>";

// The texts a translation writes of the parameters above, each as its text or list.
std::vector<std::u16string> TranslatedTexts(IParameterAttributes* attributes)
{
    std::vector<std::u16string> texts;
    for (const ULONG id : {850u, 853u})
        for (const ULONG field : {kAttributeName, kAttributeDescription, kAttributeEnumTexts}) {
            ScopedVariant value;
            EXPECT_EQ(S_OK, attributes->GetParameterAttribute(ScopedVariant(id), ScopedVariant(field), value.Receive()));
            if (value.type() == VT_BSTR) {
                texts.emplace_back(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
            } else {
                LONG upper = -1;
                if (value.type() != (VT_ARRAY | VT_BSTR) || FAILED(SafeArrayGetUBound(value.Get().parray, 1, &upper))) {
                    ADD_FAILURE() << "no list of texts";
                    continue;
                }
                SafeArrayAccess<BSTR> entries(value.Get().parray);
                for (LONG i = 0; i <= upper; ++i)
                    texts.emplace_back(entries.Data()[i], SysStringLen(entries.Data()[i]));
            }
        }
    return texts;
}

TEST_F(DtmPropagation, ATranslationThatRunsOutOfMemoryFails)
{
    ChannelDtm d(kStateNewDataSet);  // made and its data set new: the texts are the catalogue's
    ComPtr<IParameterAttributes> attributes;
    ASSERT_EQ(S_OK, d.dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
    TranslationDocument german;
    VARIANT_BOOL loaded = VARIANT_FALSE, set = VARIANT_FALSE;
    ASSERT_EQ(S_OK, german.LoadTranslationDocument(ScopedBstr(kGerman).Get(), &loaded, {}));
    ASSERT_EQ(S_OK, german.SetLanguage(1031, &set));

    // The English texts, to put back before each point, and the German ones.
    struct Field {
        ULONG id, field;
        ScopedVariant value;
    };
    std::vector<Field> english;
    for (const ULONG id : {850u, 853u})
        for (const ULONG field : {kAttributeName, kAttributeDescription, kAttributeEnumTexts}) {
            Field& f = english.emplace_back(Field{id, field, {}});
            ASSERT_EQ(S_OK, attributes->GetParameterAttribute(ScopedVariant(id), ScopedVariant(field), f.value.Receive()));
        }
    const auto putBackEnglish = [&] {
        for (const Field& f : english)
            ASSERT_EQ(S_OK, attributes->SetParameterAttribute(ScopedVariant(f.id), ScopedVariant(f.field), f.value.Get()));
    };
    const std::vector<std::u16string> englishTexts = TranslatedTexts(attributes.Get());
    ASSERT_EQ(S_OK, TranslateDtmTexts(german, d.dtm.Get()));
    const std::vector<std::u16string> germanTexts = TranslatedTexts(attributes.Get());
    ASSERT_NE(germanTexts, englishTexts);

    Sweep(
        {kOperatorNew.name, kOperatorNew.failNth, kOperatorNew.stop, kOperatorNew.failed, 100000, 1}, putBackEnglish,
        // As the DTM's Translate runs it, inside the boundary.
        [&] { return ComBoundary([&] { return TranslateDtmTexts(german, d.dtm.Get()); }); },
        [&](HRESULT hr, std::size_t k) {
            if (hr == S_OK)
                EXPECT_EQ(TranslatedTexts(attributes.Get()), germanTexts) << "allocation " << k << " left texts";
            else
                EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
        });
}

}  // namespace
}  // namespace k7140::test
