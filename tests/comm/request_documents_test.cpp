// The four request documents, word for word as the frame receives them, and valid against
// the frame's schemas.
#include <gtest/gtest.h>

#include "comm/comm_documents.h"
#include "comm/comm_values.h"
#include "comm/request_documents.h"
#include "xml/xml_node_helpers.h"

namespace k7140::test {
namespace {

const char16_t kHead[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n";

TEST(RequestDocuments, GoldenTextsValidAgainstTheFrameSchemas)
{
    ScopedBstr reference(u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B");
    ScopedBstr connect;
    ScopedBstr disconnect;
    ScopedBstr read;
    ScopedBstr write;
    ASSERT_EQ(FormatConnectRequest(0, 126, connect.Receive()), S_OK);
    ASSERT_EQ(FormatDisconnectRequest(1, 5, reference.Get(), disconnect.Receive()), S_OK);
    ASSERT_EQ(FormatReadRequest(2, 29, reference.Get(), read.Receive()), S_OK);
    ASSERT_EQ(FormatWriteRequest(255, 0, reference.Get(), u"0A1B", write.Receive()), S_OK);
    const struct {
        const char* what;
        const ScopedBstr& document;
        std::u16string golden;
    } rows[] = {
        {"connect", connect,
         kHead + std::u16string(u"\t<ConnectRequest\n\t\tapi        =\"0\"\n\t\tbusAddress =\"126\"\n\t/>\n</FDT>")},
        {"disconnect", disconnect,
         kHead + std::u16string(u"\t <DisconnectRequest\n\t\tapi        =\"1\"\n\t\tbusAddress =\"5\"\n"
                                u"\t\tcommunicationReference =\"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B\"\n\t/>\n</FDT>")},
        {"read", read,
         kHead + std::u16string(u"\t <ReadRequest\n\t\tslot\t\t\t\t   =\"2\"\n\t\tindex\t\t\t\t   =\"29\"\n"
                                u"\t\tcommunicationReference =\"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B\"\n\t/>\n</FDT>")},
        {"write", write,
         kHead + std::u16string(u"\t <WriteRequest\n\t\tslot\t\t\t\t   =\"255\"\n\t\tindex\t\t\t\t   =\"0\"\n"
                                u"\t\tcommunicationReference =\"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B\"\n\t>\n"
                                u"\t\t<fdt:CommunicationData\n\t\t\tbyteArray          = \"0A1B\"\n\t\t/>\n"
                                u"\t</WriteRequest>\n</FDT>")},
    };
    Apartment apartment;
    auto handler = SchemaHandler();
    for (const auto& row : rows) {
        EXPECT_EQ(row.document.View(), row.golden) << row.what;
        EXPECT_NE(LoadValidated(*handler, std::u16string(row.document.View())), nullptr) << row.what;
    }
}

// The frame chose the reference: whatever it holds stays inside its attribute.
TEST(RequestDocuments, TheReferenceIsEscaped)
{
    ScopedBstr reference(u"a\"/><Evil x=\"&");
    ScopedBstr read;
    ASSERT_EQ(FormatReadRequest(1, 2, reference.Get(), read.Receive()), S_OK);
    Apartment apartment;
    // The schema takes only a GUID for a reference, so the document is read without it.
    auto handler = SchemaHandler();
    EXPECT_EQ(LoadValidated(*handler, std::u16string(read.View())), nullptr);
    ComPtr<IXMLDOMDocument2> document;
    ASSERT_EQ(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(read.Get(), &loaded), S_OK);
    ASSERT_EQ(loaded, VARIANT_TRUE);
    ScopedBstr query(u"FDT/ReadRequest/@communicationReference");
    ScopedBstr kept;
    ASSERT_EQ(GetXmlNodeText(kept.Receive(), document.Get(), query.Get()), S_OK);
    EXPECT_EQ(kept.View(), reference.View());
}

}  // namespace
}  // namespace k7140::test
