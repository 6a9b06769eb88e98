// A variable of the parameter document written while memory runs out: the write fails, or the
// variable is exactly the one written with memory enough (its descriptor, its value element and
// the value's text or typed form all there). Every allocation of the write fails in turn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataset/fdt_variable_writer.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_init.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

namespace fa = failing_allocation;

// Longer than a string keeps in place: its copies are allocations of their own.
constexpr char16_t kDescriptor[] = u"the descriptor of the variable";

ParameterRecord Record(std::u16string_view name, const VARIANT& value, LONG exportKind, std::u16string_view groupPath)
{
    ParameterRecord record;
    record.id = 7;
    record.kind = kKindDevice;
    AssignBstr(&record.name, name);
    AssignBstr(&record.groupPath, groupPath);
    record.vartype = value.vt;
    VariantCopy(&record.value, &value);
    record.stateFlags = 0x31;
    record.exportKind = exportKind;
    return record;
}

// A document with the top group to write variables under, made with memory enough.
ComPtr<IXMLDOMNode> NewTop(ComPtr<IXMLDOMDocument2>* document)
{
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMNode> top;
    if (SUCCEEDED(CreateDOMDocument(IID_PPV_ARGS(document->ReleaseAndGetAddressOf()))) &&
        SUCCEEDED((*document)->loadXML(ScopedBstr(u"<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                                                  u"<fdt:DtmVariables name=\"ExportedVariables\"/></FDT>").Get(),
                                       &loaded)))
        (*document)->selectSingleNode(ScopedBstr(u"FDT/fdt:DtmVariables").Get(), top.GetAddressOf());
    return top;
}

std::u16string Xml(IXMLDOMNode* node)
{
    ScopedBstr xml;
    EXPECT_EQ(S_OK, node->get_xml(xml.Receive()));
    return std::u16string(xml.View());
}

class DatasetVariableWriter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DatasetVariableWriter, AVariableIsWrittenWholeOrFails)
{
    const struct {
        const char* what;
        ScopedVariant value;
        LONG exportKind;
        const char16_t* groupPath;
    } rows[] = {
        {"a display text with its descriptor", ScopedVariant(1.5), kExportDisplay, u""},
        {"a typed number", ScopedVariant(LONG{42}), kExportVariant, u""},
        {"a typed text, grouped", ScopedVariant(u"TT <101>"), kExportVariant, u"Sensor/1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const DataSetRecord record(
            std::make_unique<ParameterRecord>(Record(kDescriptor, row.value.Get(), row.exportKind, row.groupPath)));
        // The whole write with memory enough.
        ComPtr<IXMLDOMDocument2> document;
        ComPtr<IXMLDOMNode> top = NewTop(&document);
        ASSERT_TRUE(top);
        ASSERT_EQ(S_OK, AddGroupedDtmVariable(document.Get(), top.Get(), record, u"variable"));
        const std::u16string whole = Xml(top.Get());
        ASSERT_NE(whole.find(u"descriptor=\"" + std::u16string(kDescriptor) + u"\""), std::u16string::npos)
            << WideToUtf8(whole);
        ASSERT_NE(whole.find(row.exportKind == kExportDisplay ? u"<fdt:Display" : u"<fdt:Variant"), std::u16string::npos)
            << WideToUtf8(whole);

        for (std::size_t k = 1;; ++k) {
            // The document is made with memory enough; the write's k-th allocation fails, inside
            // the boundary of the method that builds the document.
            top = NewTop(&document);
            ASSERT_TRUE(top);
            fa::FailNth(k);
            const HRESULT hr =
                ComBoundary([&] { return AddGroupedDtmVariable(document.Get(), top.Get(), record, u"variable"); });
            fa::StopFailing();
            if (!fa::Failed())
                break;
            if (SUCCEEDED(hr)) {
                const std::u16string xml = Xml(top.Get());
                EXPECT_TRUE(xml == whole) << "allocation " << k << " lost a part under success: " << WideToUtf8(xml);
            } else {
                EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
            }
            if (HasFailure())
                break;
        }
    }
}

}  // namespace
}  // namespace k7140
