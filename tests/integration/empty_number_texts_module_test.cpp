// A number record's value emptied in a document the frame hands the built module is no value:
// on every path by which a document brings values in (the display texts and the bus address of
// SetParameters, an import, the frame's change notice), an empty text is refused as a text that
// does not convert, and the record keeps the value the user gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/IDataSetModified.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "support/registry_test_file.h"
#include "xml/variant_equal.h"

namespace {

constexpr ULONG kValueField = 0x80;
constexpr ULONG kStateFlagsField = 0x4000;

// A number record of each kind of type, with a value that is not what an empty text once became.
struct NumberRecord {
    ULONG id;
    const char16_t* variable;  // its name in the parameter document
    const char16_t* typeName;  // in a PARAMETERS document
    double value;
};
const NumberRecord kRecords[] = {
    {435, u"trans1_BIAS_1", u"VT_R4", 12.5},
    {323, u"phys_ALERT_KEY", u"VT_UI1", 7},
    {320, u"phys_STRATEGY", u"VT_UI2", 300},
    {375, u"phys_LOCAL_OP_ENABLED", u"VT_UI1", 1},  // an enumeration, whose 0 is an entry
};

// A text record: its empty text is a value.
struct TextRecord {
    ULONG id;
    const char16_t* variable;
};
constexpr TextRecord kDescription = {366, u"phys_DESCRIPTION"};

template <class Interface>
ComPtr<Interface> As(IUnknown* dtm)
{
    ComPtr<Interface> result;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf())));
    return result;
}

// What a document could change: every record's value and state flags, the modified mark and
// the save requests.
struct DataSetState {
    std::vector<ScopedVariant> values;
    std::vector<ULONG> flags;
    LONG modified = -1;
    std::size_t saveRequests = 0;
};

DataSetState StateOf(frame::ConfiguredDtm& dtm)
{
    DataSetState state;
    const ComPtr<IParameterAttributes> attributes = As<IParameterAttributes>(dtm.Dtm());
    ScopedVariant count;
    EXPECT_EQ(S_OK, attributes->GetParameterCount(count.Receive()));
    for (ULONG at = 0; at < count.Get().ulVal; ++at) {
        ScopedVariant id, value, flags;
        attributes->GetParameterIdAt(ScopedVariant(at).Get(), id.Receive());
        attributes->GetParameterAttribute(id.Get(), ScopedVariant(kValueField).Get(), value.Receive());
        attributes->GetParameterAttribute(id.Get(), ScopedVariant(kStateFlagsField).Get(), flags.Receive());
        state.values.push_back(std::move(value));
        state.flags.push_back(flags.Get().ulVal);
    }
    As<IDataSetModified>(dtm.Dtm())->GetModified(&state.modified);
    state.saveRequests = dtm.Log()->CallsOf("SaveRequest").size();
    return state;
}

// The same value: the same type and bits for a real (a NaN is itself), else as compared.
bool Same(const VARIANT& a, const VARIANT& b)
{
    if (a.vt == VT_R4 || a.vt == VT_R8)
        return a.vt == b.vt && std::memcmp(&a.dblVal, &b.dblVal, a.vt == VT_R4 ? sizeof a.fltVal : sizeof a.dblVal) == 0;
    return k7140::IsVariantEqual(a, b);
}

void ExpectSameState(const DataSetState& before, const DataSetState& after)
{
    ASSERT_EQ(before.values.size(), after.values.size());
    for (std::size_t i = 0; i < before.values.size(); ++i) {
        EXPECT_TRUE(Same(before.values[i].Get(), after.values[i].Get())) << "record at " << i;
        EXPECT_EQ(before.flags[i], after.flags[i]) << "record at " << i;
    }
    EXPECT_EQ(before.modified, after.modified);
    EXPECT_EQ(before.saveRequests, after.saveRequests);
}

double ValueOf(frame::ConfiguredDtm& dtm, ULONG id)
{
    ScopedVariant value, number;
    EXPECT_EQ(S_OK, As<IParameterAttributes>(dtm.Dtm())->GetParameterAttribute(
                        ScopedVariant(id).Get(), ScopedVariant(kValueField).Get(), value.Receive()));
    EXPECT_EQ(S_OK, VariantChangeType(number.Receive(), value.ptr(), 0, VT_R8));
    return number.Get().dblVal;
}

std::u16string TextOf(frame::ConfiguredDtm& dtm, ULONG id)
{
    ScopedVariant value;
    EXPECT_EQ(S_OK, As<IParameterAttributes>(dtm.Dtm())->GetParameterAttribute(
                        ScopedVariant(id).Get(), ScopedVariant(kValueField).Get(), value.Receive()));
    EXPECT_EQ(VT_BSTR, value.type());
    return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"?";
}

// How a path answered: its HRESULT and, where it has one, its result.
struct Answer {
    HRESULT hr = E_UNEXPECTED;
    VARIANT_BOOL result = VARIANT_FALSE;
    bool operator==(const Answer&) const = default;
};

// One value a document carries for a record.
struct Edit {
    ULONG id;
    const char16_t* variable;  // its name in the parameter document
    const char16_t* typeName;  // in a PARAMETERS document
    std::u16string text;
};
using Edits = std::vector<Edit>;

Edits EditOf(const NumberRecord& record, std::u16string_view text)
{
    return {{record.id, record.variable, record.typeName, std::u16string(text)}};
}

// A PARAMETERS document with the edited records' elements only.
std::u16string ParametersElements(const Edits& edits)
{
    std::u16string document = u"<PARAMETERS> \r\n";
    for (const Edit& edit : edits) {
        const std::string id = std::to_string(edit.id);
        document += u"<Parameter \r\n\tid    =\"" + std::u16string(id.begin(), id.end()) + u"\" \r\n\ttype  =\"" +
                    edit.typeName + u"\" \r\n\tvalue =\"" + edit.text + u"\" \r\n/> \r\n";
    }
    return document + u"</PARAMETERS> \r\n";
}

// The DTM's own parameter document with the edited records' display texts replaced.
std::u16string WithDisplayTexts(const std::u16string& document, const Edits& edits)
{
    ComPtr<IXMLDOMDocument2> dom;
    EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(dom.GetAddressOf())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dom->loadXML(ScopedBstr(document).Get(), &loaded));
    for (const Edit& edit : edits) {
        ComPtr<IXMLDOMNode> display;
        const ScopedBstr query(u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable[@name=\"" +
                               std::u16string(edit.variable) + u"\"]/fdt:Value/fdt:Display");
        EXPECT_EQ(S_OK, dom->selectSingleNode(query.Get(), display.GetAddressOf()));
        ComPtr<IXMLDOMElement> element;
        if (!display || FAILED(display->QueryInterface(IID_PPV_ARGS(element.GetAddressOf()))))
            return {};
        EXPECT_EQ(S_OK, element->setAttribute(ScopedBstr(u"string").Get(), ScopedVariant(edit.text).Get()));
    }
    ScopedBstr xml;
    EXPECT_EQ(S_OK, dom->get_xml(xml.Receive()));
    return std::u16string(xml.View());
}

struct Session {
    frame::ConfiguredDtm& dtm;
    std::u16string parameters;  // the DTM's GetParameters answer with the records' values
};

// The paths by which a frame's document brings values for records.
struct DocumentPath {
    const char* name;
    bool ansi;  // the document travels as Windows-1252 text
    std::function<Answer(Session&, const Edits&)> hand;
};
const DocumentPath kPaths[] = {
    {"SetParameters, display text", false,
     [](Session& s, const Edits& edits) {
         Answer answer;
         answer.hr = s.dtm.SetParameters(WithDisplayTexts(s.parameters, edits), &answer.result);
         return answer;
     }},
    {"PARAMETERS import", true,
     [](Session& s, const Edits& edits) {
         const std::string ansi = WideToAnsi(u"<?xml version=\"1.0\"?> \r\n" + ParametersElements(edits));
         const ULONG count = static_cast<ULONG>(ansi.size());
         ComPtr<IStream> stream;
         EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
         stream->Write(&count, sizeof count, nullptr);  // little-endian, as the export writes it
         stream->Write(ansi.data(), count, nullptr);
         stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
         Answer answer;
         answer.hr = As<IDtmImportExport>(s.dtm.Dtm())->Import(stream.Get(), &answer.result);
         return answer;
     }},
    {"the frame's change notice", false,
     [](Session& s, const Edits& edits) {
         const ScopedBstr document(u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t" +
                                   ParametersElements(edits) + u"</OnParameterChangedDocument> \r\n");
         Answer answer;
         answer.hr = As<IFdtEvents>(s.dtm.Dtm())->OnParameterChanged(ScopedBstr(s.dtm.Tag()).Get(), document.Get());
         return answer;
     }},
};

// The station address: a number record that the bus address of a parameter document carries.
constexpr ULONG kStationAddress = 3;

// A parameter document that names no schema, so that nothing checks the type of its bus
// address, with that address replaced.
std::u16string WithBusAddress(std::u16string document, std::u16string_view held, std::u16string_view text)
{
    const std::u16string_view schema = u"xmlns=\"x-schema:DTMParameterSchema.xml\"";
    const std::size_t declared = document.find(schema);
    EXPECT_NE(std::u16string::npos, declared);
    if (declared != std::u16string::npos)
        document.erase(declared, schema.size());
    const std::u16string address = u"busAddress=\"" + std::u16string(held) + u"\"";
    const std::size_t at = document.find(address);
    EXPECT_NE(std::u16string::npos, at);
    if (at != std::u16string::npos)
        document.replace(at, address.size(), u"busAddress=\"" + std::u16string(text) + u"\"");
    return document;
}

// Texts that carry no number, letters first: every other must be answered as they are. Blanks
// of other kinds than the space, alone or mixed, are no more a number than the empty text.
constexpr std::u16string_view kNoNumberTexts[] = {u"abc", u" ", u"", u" \t\u00A0", u"\u3000"};

bool IsLatin1(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); });
}

TEST(EmptyNumberTextsOfTheModule, AreRefusedAsTextsThatDoNotConvertOnEveryPath)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());
    const ComPtr<IParameterAccess> access = As<IParameterAccess>(dtm.Dtm());
    for (const NumberRecord& record : kRecords)
        ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(record.id).Get(), ScopedVariant(record.value).Get()));
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(kStationAddress).Get(), ScopedVariant(LONG{9}).Get()));
    ComPtr<IStream> saved;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, saved.GetAddressOf()));
    ASSERT_EQ(S_OK, As<IPersistStreamInit>(dtm.Dtm())->Save(saved.Get(), TRUE));
    Session s{dtm, {}};
    ASSERT_EQ(S_OK, dtm.GetParameters(&s.parameters));
    const DataSetState before = StateOf(dtm);
    ASSERT_EQ(0, before.modified);

    for (const DocumentPath& path : kPaths) {
        for (const NumberRecord& record : kRecords) {
            SCOPED_TRACE(std::string(path.name) + ", record " + std::to_string(record.id));
            std::vector<Answer> answers;
            for (const std::u16string_view text : kNoNumberTexts) {
                if (path.ansi && !IsLatin1(text))
                    continue;
                SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
                answers.push_back(path.hand(s, EditOf(record, text)));
                ExpectSameState(before, StateOf(dtm));
                EXPECT_EQ(answers.front(), answers.back());
            }
            if (&path == &kPaths[0]) {
                EXPECT_EQ(S_OK, answers.back().hr);
                EXPECT_EQ(VARIANT_FALSE, answers.back().result);
            }
        }
    }
    {
        SCOPED_TRACE("SetParameters, bus address");
        std::vector<Answer> answers;
        for (const char16_t* text : {u"abc", u""}) {
            Answer answer;
            answer.hr = dtm.SetParameters(WithBusAddress(s.parameters, u"9", text), &answer.result);
            answers.push_back(answer);
            ExpectSameState(before, StateOf(dtm));
        }
        EXPECT_EQ(answers.front(), answers.back());
        EXPECT_TRUE(FAILED(answers.back().hr));
    }

    // SetParameters answers FALSE only for a display text it read; the other paths answer the
    // same whether they reached the record or not, so each takes a value that converts.
    double taken = 20;
    for (const DocumentPath* path = kPaths + 1; path != std::end(kPaths); ++path) {
        for (const NumberRecord& record : kRecords) {
            SCOPED_TRACE(std::string(path->name) + ", record " + std::to_string(record.id));
            const std::string digits = std::to_string(static_cast<int>(++taken));
            path->hand(s, EditOf(record, std::u16string(digits.begin(), digits.end())));
            EXPECT_EQ(taken, ValueOf(dtm, record.id));
        }
    }
    const std::u16string station = WithBusAddress(s.parameters, u"9", u"21");
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dtm.SetParameters(station, &result));
    EXPECT_EQ(21, ValueOf(dtm, kStationAddress));
}

// A document that mixes a number record without a number, one with a number that converts and
// a text record emptied: on every path the number and the empty text are stored and the first
// record keeps its value; SetParameters answers FALSE for the variable it could not read.
TEST(EmptyNumberTextsOfTheModule, LeaveTheOtherValuesOfADocumentToBeStored)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());
    const ComPtr<IParameterAccess> access = As<IParameterAccess>(dtm.Dtm());
    const NumberRecord& emptied = kRecords[0];
    const NumberRecord& taken = kRecords[1];
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(emptied.id).Get(), ScopedVariant(emptied.value).Get()));
    const ScopedVariant description(u"Boiler 4");
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(kDescription.id).Get(), description.Get()));
    Session s{dtm, {}};
    ASSERT_EQ(S_OK, dtm.GetParameters(&s.parameters));

    LONG number = 40;
    for (const DocumentPath& path : kPaths) {
        SCOPED_TRACE(path.name);
        ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(kDescription.id).Get(), description.Get()));
        const std::string digits = std::to_string(++number);
        Edits edits = EditOf(emptied, u"");
        edits.push_back(EditOf(taken, std::u16string(digits.begin(), digits.end())).front());
        edits.push_back({kDescription.id, kDescription.variable, u"VT_BSTR", u""});
        const Answer answer = path.hand(s, edits);
        EXPECT_EQ(emptied.value, ValueOf(dtm, emptied.id));
        EXPECT_EQ(number, ValueOf(dtm, taken.id));
        EXPECT_EQ(u"", TextOf(dtm, kDescription.id));
        if (&path == &kPaths[0]) {
            EXPECT_EQ(S_OK, answer.hr);
            EXPECT_EQ(VARIANT_FALSE, answer.result);
        }
    }
}

// A fresh DTM's own parameter document and export, whose empty texts are those of text records,
// handed back change nothing, and SetParameters reads every variable of it.
TEST(EmptyNumberTextsOfTheModule, LeaveAFreshDtmsOwnDocumentsAsTheyAre)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());
    std::u16string parameters;
    ASSERT_EQ(S_OK, dtm.GetParameters(&parameters));
    ASSERT_NE(std::u16string::npos, parameters.find(u"string=\"\""));
    ComPtr<IStream> exported;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, exported.GetAddressOf()));
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(S_OK, As<IDtmImportExport>(dtm.Dtm())->Export(exported.Get(), &result));
    const DataSetState before = StateOf(dtm);

    EXPECT_EQ(S_OK, dtm.SetParameters(parameters, &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    ExpectSameState(before, StateOf(dtm));
    exported->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    result = VARIANT_FALSE;
    EXPECT_EQ(S_OK, As<IDtmImportExport>(dtm.Dtm())->Import(exported.Get(), &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    ExpectSameState(before, StateOf(dtm));
}

}  // namespace
