// The exported variables of the FDT parameter document on hand-made records: groups of a
// group path, access rights, display texts and typed values, and reading them back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dataset/fdt_parameter_document.h"
#include "dataset/fdt_variable_reader.h"
#include "dataset/fdt_variable_writer.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_equal.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

ParameterRecord Record(LONG id, std::u16string_view name, const VARIANT& value, LONG exportKind = kExportDisplay,
                       std::u16string_view groupPath = {}, LONG kind = kKindDevice, DWORD flags = 0x31)
{
    ParameterRecord record;
    record.id = id;
    record.kind = kind;
    AssignBstr(&record.name, name);
    AssignBstr(&record.groupPath, groupPath);
    record.vartype = value.vt;
    VariantCopy(&record.value, &value);
    record.stateFlags = flags;
    record.exportKind = exportKind;
    return record;
}

std::u16string Xml(IXMLDOMNode* node)
{
    ScopedBstr text;
    EXPECT_EQ(S_OK, node->get_xml(text.Receive()));
    return std::u16string(text.View());
}

LONG Count(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNodeList> list;
    ScopedBstr q(query);
    LONG length = -1;
    if (SUCCEEDED(node->selectNodes(q.Get(), list.GetAddressOf())))
        list->get_length(&length);
    return length;
}

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNode> found;
    ScopedBstr q(query);
    node->selectSingleNode(q.Get(), found.GetAddressOf());
    return found;
}

std::u16string Text(IXMLDOMNode* node, std::u16string_view query)
{
    auto found = Select(node, query);
    if (!found)
        return u"(none)";
    ScopedBstr text;
    found->get_text(text.Receive());
    return std::u16string(text.View());
}

// A document with a top group to add variables under.
class FdtVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
        ScopedBstr text(u"<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmVariables name=\"ExportedVariables\"/></FDT>");
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(S_OK, document->loadXML(text.Get(), &loaded));
        top = Select(document.Get(), u"FDT/fdt:DtmVariables");
        ASSERT_TRUE(top);
    }

    ComPtr<IXMLDOMDocument2> document;
    ComPtr<IXMLDOMNode> top;
};

TEST_F(FdtVariables, GroupPathsShareTheirGroupsAndKeepOddSegmentsWhole)
{
    const ScopedVariant one(1);
    ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(10, u"a", one, 1, u"Sensor/1"), u"va"));
    ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(11, u"b", one, 1, u"Sensor/1"), u"vb"));
    ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(12, u"c", one, 1, u"/Sensor//1;"), u"vc"));
    ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(13, u"d", one, 1, u"Sensor 2"), u"vd"));
    EXPECT_EQ(1, Count(top.Get(), u"fdt:DtmVariables"));
    EXPECT_EQ(2, Count(top.Get(), u"fdt:DtmVariables[@name='Sensor']/fdt:DtmVariables"));
    EXPECT_EQ(3, Count(top.Get(), u"fdt:DtmVariables[@name='Sensor']/fdt:DtmVariables[@name='1']/fdt:DtmVariable"));
    EXPECT_EQ(1, Count(top.Get(), u"fdt:DtmVariables[@name='Sensor']/fdt:DtmVariables[@name='2']/fdt:DtmVariable"));

    // Quotes, brackets and a long segment enter the query as one literal: found again, never cut.
    const std::u16string long_(3000, u'x');
    for (const std::u16string& segment : {std::u16string(u"a\"b'c]"), std::u16string(u"\"]|*[@x='1']\""), long_}) {
        ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(20, u"e", one, 1, segment), u"v1"));
        ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), Record(21, u"f", one, 1, segment), u"v2"));
        const std::u16string query = u"fdt:DtmVariables[@name = " + XPathStringLiteral(segment) + u"]";
        EXPECT_EQ(1, Count(top.Get(), query));
        EXPECT_EQ(2, Count(top.Get(), query + u"/fdt:DtmVariable"));
    }
}

TEST_F(FdtVariables, AccessRightsFollowKindAndStateFlags)
{
    const ScopedVariant value(5);
    const struct {
        LONG kind;
        DWORD flags;
        const char16_t* read;
        const char16_t* write;
    } rows[] = {
        {kKindInternal, 0x31, u"1", u"1"}, {kKindDevice, 0x10, u"1", u"0"}, {kKindDevice, 0x31, u"1", u"1"},
        {kKindDevice, 0x21, u"0", u"1"},   {kKindDevice, 0x01, u"0", u"0"}, {kKindInternal, 0x30, u"1", u"0"},
    };
    LONG i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(i);
        const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i++));
        ASSERT_EQ(S_OK, AddDtmVariable(document.Get(), top.Get(), Record(i, u"", value, 1, {}, row.kind, row.flags), name));
        auto variable = Select(top.Get(), u"fdt:DtmVariable[@name='" + name + u"']");
        ASSERT_TRUE(variable);
        EXPECT_EQ(row.read, Text(variable.Get(), u"fdt:Value/@readAccess"));
        EXPECT_EQ(row.write, Text(variable.Get(), u"fdt:Value/@writeAccess"));
        EXPECT_EQ(u"(none)", Text(variable.Get(), u"@descriptor"));  // an empty name writes none
    }
    EXPECT_EQ(E_FAIL, AddDtmVariable(document.Get(), top.Get(), Record(99, u"x", value, 0), u"kind0"));
    EXPECT_EQ(E_FAIL, AddDtmVariable(document.Get(), top.Get(), Record(99, u"x", value, 3), u"kind3"));
    EXPECT_EQ(E_POINTER, AddDtmVariable(nullptr, top.Get(), Record(99, u"x", value), u"x"));
    EXPECT_EQ(E_POINTER, AddGroupedDtmVariable(document.Get(), nullptr, Record(99, u"x", value), u"x"));
}

ScopedVariant Typed(VARTYPE vt)
{
    ScopedVariant v;
    switch (vt) {
    case VT_UI1: v.Set(static_cast<BYTE>(200)); break;
    case VT_UI4: v.Set(static_cast<ULONG>(4000000000u)); break;
    case VT_I4: v = ScopedVariant(static_cast<LONG>(-123456)); break;
    case VT_R4: v.Set(1.00000012f); break;
    case VT_R8: v.Set(0.1 + 0.2); break;
    case VT_DATE: v.SetDate(45000.5); break;
    case VT_BSTR: v.Set(u"a&b<\"c\">\t\u00B0C"); break;
    case VT_ARRAY | VT_UI1: {
        SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
        SafeArrayAccess<BYTE> data(bytes);
        data.Data()[0] = 0x00;
        data.Data()[1] = 0xAB;
        data.Data()[2] = 0x7F;
        v.Set(bytes);
        break;
    }
    default: break;
    }
    return v;
}

TEST_F(FdtVariables, EachVariantFormReadsBackAsItsValue)
{
    const VARTYPE types[] = {VT_UI1, VT_UI4, VT_I4, VT_R4, VT_R8, VT_DATE, VT_BSTR, VT_ARRAY | VT_UI1};
    const char16_t* dataTypes[] = {u"byte", u"unsigned", u"int", u"float", u"double", u"dateAndTime", u"ascii", u"hexString"};
    for (std::size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(i);
        const ScopedVariant value = Typed(types[i]);
        const std::u16string name = u"t" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        ASSERT_EQ(S_OK, AddDtmVariable(document.Get(), top.Get(), Record(1, u"n", value, kExportVariant), name));
        auto variant = Select(top.Get(), u"fdt:DtmVariable[@name='" + name + u"']/fdt:Value/fdt:Variant");
        ASSERT_TRUE(variant);
        EXPECT_EQ(dataTypes[i], Text(variant.Get(), u"@dataType"));
        ScopedVariant read(u"left over");
        ASSERT_EQ(S_OK, ReadFdtValue(read.AsInput(), variant.Get()));
        EXPECT_EQ(value.type(), read.type());
        EXPECT_TRUE(IsVariantEqual(value, read));
    }
    // An empty byte array is an empty text and an empty array again.
    SAFEARRAY* none = SafeArrayCreateVector(VT_UI1, 0, 0);
    const ScopedVariant empty(none);
    ASSERT_EQ(S_OK, AddDtmVariable(document.Get(), top.Get(), Record(1, u"n", empty, kExportVariant), u"empty"));
    ScopedVariant read;
    ASSERT_EQ(S_OK, ReadFdtValue(read.Receive(), Select(top.Get(), u"fdt:DtmVariable[@name='empty']/fdt:Value/fdt:Variant").Get()));
    EXPECT_EQ(VT_ARRAY | VT_UI1, read.type());
    EXPECT_EQ(0u, read.Get().parray->rgsabound[0].cElements);

    // Types without a Variant form write a value without one.
    for (VARTYPE vt : {VT_I2, VT_BOOL, VT_I1, VT_UI2}) {
        ScopedVariant other(1);
        ASSERT_EQ(S_OK, VariantChangeType(other.AsInput(), other.ptr(), 0, vt));
        BSTR text = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(S_FALSE, FormatFdtVariant(other, &text));
        EXPECT_EQ(nullptr, text);
        ASSERT_EQ(S_OK, AddDtmVariable(document.Get(), top.Get(), Record(1, u"n", other, kExportVariant), u"none"));
    }
    EXPECT_EQ(0, Count(top.Get(), u"fdt:DtmVariable[@name='none']/fdt:Value/*"));
    EXPECT_EQ(4, Count(top.Get(), u"fdt:DtmVariable[@name='none']/fdt:Value"));
}

// The reader knows the text the writer gives a value again, in both forms, also where the text
// cannot tell the value (a NaN's payload, characters XML cannot carry), and no other text.
TEST_F(FdtVariables, TheTextWrittenForAValueIsKnownAgain)
{
    const auto single = [](std::uint32_t bits) {
        ScopedVariant value;
        VARIANT* slot = value.Receive();
        slot->vt = VT_R4;
        std::memcpy(&slot->fltVal, &bits, sizeof bits);
        return value;
    };
    struct Case {
        ScopedVariant written, other, sameText;
    };
    Case cases[] = {
        {single(0x7FC00001), single(0x3F800000), single(0x7FC00000)},
        {single(0x80000000), single(0x00000000), single(0x80000000)},
        {ScopedVariant(u"a\u0001b\xD800"), ScopedVariant(u"a\u0001c"), ScopedVariant(u"a b ")},
        {ScopedVariant(u"x & <y> \"z\"\r\n\t"), ScopedVariant(u"x & <y>"), ScopedVariant(u"x & <y> \"z\"\r\n\t")},
        {ScopedVariant(LONG{7}, VT_UI1), ScopedVariant(LONG{8}, VT_UI1), ScopedVariant(LONG{7}, VT_UI1)},
    };
    int n = 0;
    for (const LONG kind : {kExportDisplay, kExportVariant}) {
        for (Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " / " + std::to_string(n));
            const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
            ASSERT_EQ(S_OK, AddDtmVariable(document.Get(), top.Get(), Record(1, u"n", c.written.Get(), kind), name));
            // Read back from the document's text, as a frame hands it back.
            ComPtr<IXMLDOMDocument2> back;
            ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(back.GetAddressOf())));
            VARIANT_BOOL loaded = VARIANT_FALSE;
            ScopedBstr xml(Xml(document.Get()));
            ASSERT_EQ(S_OK, back->loadXML(xml.Get(), &loaded));
            ASSERT_EQ(VARIANT_TRUE, loaded);
            const auto variable = Select(back.Get(), u"FDT/fdt:DtmVariables/fdt:DtmVariable[@name='" + name + u"']");
            ASSERT_TRUE(variable);
            EXPECT_TRUE(IsWrittenValueText(variable.Get(), kind, c.written.Get()));
            EXPECT_TRUE(IsWrittenValueText(variable.Get(), kind, c.sameText.Get()));
            EXPECT_FALSE(IsWrittenValueText(variable.Get(), kind, c.other.Get()));
            EXPECT_FALSE(IsWrittenValueText(variable.Get(), kind == kExportDisplay ? kExportVariant : kExportDisplay,
                                            c.written.Get()));
        }
    }
}

TEST(FdtVariableReader, ReadFdtValueRefusesWhatItCannotRead)
{
    ComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
    ScopedBstr text(
        u"<V xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        u"<fdt:Variant dataType=\"Int\"><fdt:NumberData number=\"1\"/></fdt:Variant>"
        u"<fdt:Variant><fdt:NumberData number=\"1\"/></fdt:Variant>"
        u"<fdt:Variant dataType=\"int\"><fdt:StringData string=\"1\"/></fdt:Variant>"
        u"<fdt:Variant dataType=\"byte\"><fdt:NumberData number=\"256\"/></fdt:Variant>"
        u"<fdt:Variant dataType=\"hexString\"><fdt:StringData string=\"ABC\"/></fdt:Variant>"
        u"<fdt:Variant dataType=\"int\"><fdt:NumberData number=\" 42 \"/></fdt:Variant></V>");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(text.Get(), &loaded));
    const HRESULT expected[] = {S_FALSE, E_FAIL, E_FAIL, DISP_E_OVERFLOW, E_INVALIDARG, S_OK};
    for (LONG i = 0; i < static_cast<LONG>(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        ComPtr<IXMLDOMNode> variant = Select(document.Get(), u"V/fdt:Variant[" + std::u16string(1, u'1' + i) + u"]");
        ScopedVariant value;
        EXPECT_EQ(expected[i], ReadFdtValue(value.Receive(), variant.Get()));
    }
    ScopedVariant value;
    EXPECT_EQ(E_INVALIDARG, ReadFdtValue(value.Receive(), nullptr));
}

// An empty number or time carries no value: each typed form refuses it as it refuses letters,
// while an empty text or byte array is a value.
TEST(FdtVariableReader, ReadFdtValueTakesAnEmptyNumberForNone)
{
    const struct {
        const char16_t* dataType;
        const char16_t* element;
        const char16_t* attribute;
    } forms[] = {
        {u"byte", u"NumberData", u"number"},   {u"float", u"NumberData", u"number"},
        {u"double", u"NumberData", u"number"}, {u"int", u"NumberData", u"number"},
        {u"unsigned", u"NumberData", u"number"}, {u"dateAndTime", u"TimeData", u"time"},
        {u"ascii", u"StringData", u"string"},  {u"hexString", u"StringData", u"string"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(form.dataType)));
        HRESULT answers[2] = {};
        ScopedVariant values[2];
        for (int i = 0; i < 2; ++i) {
            ComPtr<IXMLDOMDocument2> document;
            ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
            const ScopedBstr text(u"<fdt:Variant xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" dataType=\"" +
                                  std::u16string(form.dataType) + u"\"><fdt:" + form.element + u" " + form.attribute +
                                  u"=\"" + (i == 0 ? u"xyz" : u"") + u"\"/></fdt:Variant>");
            VARIANT_BOOL loaded = VARIANT_FALSE;
            ASSERT_EQ(S_OK, document->loadXML(text.Get(), &loaded));
            answers[i] = ReadFdtValue(values[i].Receive(), Select(document.Get(), u"fdt:Variant").Get());
        }
        const bool text = form.attribute == std::u16string_view(u"string");
        EXPECT_EQ(text ? S_OK : answers[0], answers[1]);
        EXPECT_EQ(text, SUCCEEDED(answers[1]));
    }
}

TEST(FdtValueText, FloatsReadBackExactly)
{
    const float nextAfterOne = std::nextafter(1.0f, 2.0f);
    const struct {
        ScopedVariant value;
        const char16_t* text;
    } rows[] = {
        {ScopedVariant(10.56, VT_R4), u"10.56"},
        {ScopedVariant(static_cast<double>(nextAfterOne), VT_R4), u"1.00000012"},
        {ScopedVariant(1e20, VT_R4), u"1E+20"},
        {ScopedVariant(0.1), u"0.1"},
        {ScopedVariant(0.1 + 0.2), u"0.30000000000000004"},
        {ScopedVariant(static_cast<double>(std::numeric_limits<float>::infinity()), VT_R4), u"1.#INF"},
        {ScopedVariant(-std::numeric_limits<double>::infinity()), u"-1.#INF"},
        {ScopedVariant(static_cast<LONG>(-7)), u"-7"},
    };
    for (const auto& row : rows) {
        ScopedBstr text;
        ASSERT_EQ(S_OK, FdtValueText(row.value, text.Receive()));
        EXPECT_EQ(row.text, text.View());
        ScopedVariant back;
        if (std::u16string_view(row.text).find(u'#') == std::u16string_view::npos) {
            ASSERT_EQ(S_OK, VariantChangeType(back.Receive(), ScopedVariant(text.View()).ptr(), 0, row.value.type()));
            EXPECT_TRUE(IsVariantEqual(row.value, back)) << std::string(text.View().begin(), text.View().end());
        }
    }
}

TEST(FdtParameterDocument, FixedPartAsLaidOut)
{
    FdtParameterDocumentParts parts;
    parts.modified = true;
    parts.dataSetState = 3;
    parts.deviceType = u"<fdt:DtmDeviceType/>";
    ScopedBstr text;
    ASSERT_EQ(S_OK, FormatFdtParameterDocument(parts, text.Receive()));
    EXPECT_EQ(u"<?xml version=\"1.0\"?> <FDT xmlns\t\t\t\t=\"x-schema:DTMParameterSchema.xml\" "
              u"\txmlns:fdt\t\t\t=\"x-schema:FDTDataTypesSchema.xml\" \tfdt:storageState\t=\"transient\" "
              u"\tfdt:dataSetState\t=\"allDataLoaded\"> \t<fdt:DtmDeviceType/> \t<DtmDevice fdt:tag=\" \"> "
              u"\t \t \t</DtmDevice> </FDT> ",
              text.View());
    parts.modified = false;
    parts.escapedTag = u"TT &amp; 1";
    parts.channelReferences = u"<fdt:ChannelReferences/>";
    parts.busInformation = u"<BusInformation/>";
    const char16_t* states[] = {u"default", u"validModified", u"invalidModified", u"allDataLoaded"};
    for (LONG state = 0; state < 4; ++state) {
        parts.dataSetState = state;
        ASSERT_EQ(S_OK, FormatFdtParameterDocument(parts, text.Receive()));
        EXPECT_NE(std::u16string_view::npos, text.View().find(u"storageState\t=\"persistent\" \tfdt:dataSetState\t=\"" +
                                                              std::u16string(states[state]) + u"\">"));
        EXPECT_NE(std::u16string_view::npos,
                  text.View().find(u"fdt:tag=\"TT &amp; 1\"> \t<fdt:ChannelReferences/>\t<BusInformation/>\t</DtmDevice>"));
    }
    for (LONG state : {-1, 4}) {
        parts.dataSetState = state;
        EXPECT_EQ(E_FAIL, FormatFdtParameterDocument(parts, text.Receive()));
        EXPECT_EQ(nullptr, text.Get());
    }
}

TEST(AppendXmlFragment, ArgumentsAndTheMovedNode)
{
    ComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
    ScopedBstr text(u"<a/>");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, document->loadXML(text.Get(), &loaded));
    auto parent = Select(document.Get(), u"a");
    ScopedBstr fragment(u"<b x=\"1\"><c/></b>"), ns(u""), empty(u""), broken(u"<b>");
    ComPtr<IXMLDOMNode> node;
    EXPECT_EQ(E_POINTER, AppendXmlFragment(document.Get(), parent.Get(), fragment.Get(), ns.Get(), nullptr));
    EXPECT_EQ(E_POINTER, AppendXmlFragment(nullptr, parent.Get(), fragment.Get(), ns.Get(), node.GetAddressOf()));
    EXPECT_EQ(E_POINTER, AppendXmlFragment(document.Get(), nullptr, fragment.Get(), ns.Get(), node.GetAddressOf()));
    EXPECT_EQ(E_INVALIDARG, AppendXmlFragment(document.Get(), parent.Get(), empty.Get(), ns.Get(), node.GetAddressOf()));
    EXPECT_EQ(E_INVALIDARG, AppendXmlFragment(document.Get(), parent.Get(), fragment.Get(), nullptr, node.GetAddressOf()));
    EXPECT_EQ(E_FAIL, AppendXmlFragment(document.Get(), parent.Get(), broken.Get(), ns.Get(), node.GetAddressOf()));
    ASSERT_EQ(S_OK, AppendXmlFragment(document.Get(), parent.Get(), fragment.Get(), ns.Get(), node.GetAddressOf()));
    EXPECT_EQ(u"<a><b x=\"1\"><c/></b></a>", Xml(parent.Get()));
    EXPECT_EQ(u"<b x=\"1\"><c/></b>", Xml(node.Get()));
}

}  // namespace
}  // namespace k7140
