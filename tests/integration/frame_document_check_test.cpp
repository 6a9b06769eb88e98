// The stand-in frame checks every XML document a DTM hands it against its schema folder:
// documents laid out as the DTM writes them pass, documents that break a schema or are not
// well-formed are refused with the parse error's code, position and reason, and the frame's
// container keeps the outcome with each call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/document_checker.h"
#include "lib/frame_container.h"
#include "lib/frame_session.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"

namespace {

// A user message as the DTM asks the user a question (Yes, No and Cancel, question icon).
constexpr char16_t kUserMessage[] =
    u"<?xml version=\"1.0\"?> <FDT \txmlns=\"x-schema:FDTUserMessageSchema.xml\" "
    u"\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"> \t<FDTUserMessage \t\tmessageType=\"messageQuestion\" "
    u"\t\tmessageButtons=\"buttonsYesNoCancel\" \t\tmessageDefault=\"buttonYes\" \t\ttitle=\"K71.40\"> "
    u"\t\t\t<TextLine fdt:string=\"Write the data set to the device?\"/> \t</FDTUserMessage> </FDT>";

constexpr char16_t kFunctionCall[] =
    u"<?xml version=\"1.0\"?> <FDT \txmlns\t\t=\"x-schema:DTMFunctionCallSchema.xml\" "
    u"\txmlns:func\t=\"x-schema:DTMFunctionsSchema.xml\" \txmlns:appId\t=\"x-schema:FDTApplicationIdSchema.xml\" "
    u"\txmlns:ops\t=\"x-schema:FDTOperationPhaseSchema.xml\"> \t<FDTFunctionCall func:functionId=\"3\"/> </FDT>";

constexpr char16_t kFunctionEvent[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns          =\"x-schema:DTMAuditTrailSchema.xml\"\n"
    u"\t xmlns:fdt      =\"x-schema:FDTDataTypesSchema.xml\">\n"
    u"\t<AuditTrailEvent  fdt:descriptor=\"Function started\"  >\n"
    u"\t\t<AuditTrailFunctionEvent fdt:display=\"Offline Parameterize\"/>\n\t</AuditTrailEvent>\n</FDT>";

constexpr char16_t kParameterEvent[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns\t\t=\"x-schema:DTMAuditTrailSchema.xml\"\n"
    u"     xmlns:fdt\t=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent  >\n"
    u"\t\t<AuditTrailVariableEvent fdt:name=\"PV scale (VT_R4)\">\n"
    u"\t\t\t<ChangedFrom>\n\t\t\t\t<AuditTrailVariable fdt:display=\"0.000000\"/>\n\t\t\t</ChangedFrom>\n"
    u"\t\t\t<ChangedTo>\n\t\t\t\t<AuditTrailVariable fdt:display=\"100.000000\"/>\n\t\t\t</ChangedTo>\n"
    u"\t\t</AuditTrailVariableEvent>\n\t</AuditTrailEvent>\n</FDT>\n";

constexpr char16_t kDeviceStatusEvent[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns          =\"x-schema:DTMAuditTrailSchema.xml\"\n"
    u"\t xmlns:fdt      =\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent  >\n"
    u"\t\t<AuditTrailDeviceStatusEvent fdt:statusFlag=\"warning\">\n"
    u"\t\t\t<fdt:StatusInformation readAccess=\"1\" writeAccess=\"0\">\n"
    u"\t<fdt:EnumeratorEntry index=\"4\" name=\"Sensor break\"  descriptor=\"Sensor 1\"  />\n"
    u"</fdt:StatusInformation>\n \n\t\t</AuditTrailDeviceStatusEvent>\n\t</AuditTrailEvent>\n</FDT>";

// A change document with one changed parameter and a changed channel.
constexpr char16_t kChangeDocument[] =
    u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t<PARAMETERS> \r\n<Parameter \r\n"
    u"\tid    =\"5\" \r\n\tname  =\"TAG_DESC\" \r\n\ttype  =\"VT_BSTR\" \r\n\tvalue =\"TT &amp; 1\" \r\n/> \r\n"
    u"</PARAMETERS> \r\n<ChannelCollection> <Channel name =\"PV\" clsid =\"6B9E1E2C-0F5A-4C1B-9D0A-3E3C5B1A2F10\"> "
    u"\r\n\t<PARAMETERS> \r\n</PARAMETERS> \r\n </Channel> </ChannelCollection>  \r\n"
    u"</OnParameterChangedDocument> \r\n";

class DocumentCheckerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DocumentCheckerTest, DocumentsAsTheDtmWritesThemPass)
{
    frame::DocumentChecker checker;
    const struct {
        const char* what;
        const char16_t* document;
        const char* schema;
    } rows[] = {
        {"user message", kUserMessage, "x-schema:FDTUserMessageSchema.xml"},
        {"function call", kFunctionCall, "x-schema:DTMFunctionCallSchema.xml"},
        {"audit trail, function", kFunctionEvent, "x-schema:DTMAuditTrailSchema.xml"},
        {"audit trail, parameter", kParameterEvent, "x-schema:DTMAuditTrailSchema.xml"},
        {"audit trail, device status", kDeviceStatusEvent, "x-schema:DTMAuditTrailSchema.xml"},
        {"change document", kChangeDocument, ""},
    };
    for (const auto& row : rows) {
        const frame::DocumentCheck check = checker.Check(row.document);
        EXPECT_TRUE(check.Valid()) << row.what << ": " << check.ErrorText();
        EXPECT_EQ(row.schema, check.rootNamespace) << row.what;
        EXPECT_EQ("", check.ErrorText()) << row.what;
    }
    EXPECT_TRUE(checker.SchemaProblems().empty()) << checker.SchemaProblems().front();
}

TEST_F(DocumentCheckerTest, DocumentsThatBreakTheirSchemaOrAreNotWellFormedAreRefusedWithTheReason)
{
    frame::DocumentChecker checker;
    const struct {
        const char* what;
        std::u16string document;
        LONG code;
        LONG line;
        const char* reasonNames;
    } rows[] = {
        {"undeclared element in a user message",
         u"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\">\n<FDTUserMessage messageType=\"messageStop\" "
         u"messageButtons=\"buttonsOk\">\n<Picture/></FDTUserMessage></FDT>",
         XML_ELEMENT_UNDECLARED, 3, "Picture"},
        {"required attribute missing",
         u"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\"><FDTUserMessage messageType=\"messageStop\"/></FDT>",
         XML_REQUIRED_ATTRIBUTE_MISSING, 1, "messageButtons"},
        {"audit-trail event with two entries",
         u"<FDT xmlns=\"x-schema:DTMAuditTrailSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><AuditTrailEvent>"
         u"<AuditTrailFunctionEvent fdt:display=\"a\"/><AuditTrailFunctionEvent fdt:display=\"b\"/>"
         u"</AuditTrailEvent></FDT>",
         XML_INVALID_CONTENT, 1, "AuditTrailEvent"},
        {"schema the frame does not have", u"<FDT xmlns=\"x-schema:NoSuchSchema.xml\"/>", XML_E_SCHEMA_NOT_FOUND, 0,
         "NoSuchSchema.xml"},
        {"change document that is not closed",
         u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t<PARAMETERS> \r\n</OnParameterChangedDocument> \r\n",
         XML_E_ENDTAGMISMATCH, 4, "PARAMETERS"},
        {"change document with a document type declaration",
         u"<?xml version=\"1.0\"?> \r\n<!DOCTYPE OnParameterChangedDocument [<!ENTITY e \"TT\">]>\r\n"
         u"<OnParameterChangedDocument> \r\n\t<PARAMETERS> \r\n<Parameter id=\"5\" type=\"VT_BSTR\" value=\"&e;\"/>"
         u"</PARAMETERS> \r\n</OnParameterChangedDocument> \r\n",
         XML_E_DTD_PROHIBITED, 2, "DTD is prohibited."},
        {"empty text", u"", XML_E_MISSINGROOT, 0, ""},
    };
    for (const auto& row : rows) {
        const frame::DocumentCheck check = checker.Check(row.document);
        EXPECT_EQ(row.code, check.code) << row.what << ": " << check.ErrorText();
        if (row.line > 0) {
            EXPECT_EQ(row.line, check.line) << row.what;
        }
        EXPECT_NE(std::string::npos, check.reason.find(row.reasonNames)) << row.what << ": " << check.reason;
        EXPECT_NE(std::string::npos, check.ErrorText().find(row.reasonNames)) << row.what;
    }
    EXPECT_EQ("0xC00CE00D at line 3, column 1: The element 'Picture' is used but not declared in the DTD/Schema.",
              checker.Check(rows[0].document).ErrorText());
}

TEST_F(DocumentCheckerTest, ASchemaFileThatDoesNotLoadIsNamedAndItsDocumentsAreRefused)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "frame-check-schemas";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "BrokenSchema.xml") << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\">";
    {
        frame::DocumentChecker checker(folder.string());
        const frame::DocumentCheck check = checker.Check(u"<FDT xmlns=\"x-schema:BrokenSchema.xml\"/>");
        EXPECT_EQ(XML_E_SCHEMA_NOT_FOUND, check.code) << check.ErrorText();
        ASSERT_EQ(1u, checker.SchemaProblems().size());
        EXPECT_EQ(0u, checker.SchemaProblems()[0].find("BrokenSchema.xml: 0x")) << checker.SchemaProblems()[0];
    }
    std::filesystem::remove_all(folder);
}

// The frame's container checks the document argument of each method that carries one, and
// only those.
TEST_F(DocumentCheckerTest, TheFrameKeepsTheOutcomeWithEachCallThatCarriesADocument)
{
    auto log = std::make_shared<frame::CallLog>();
    ComPtr<IFdtContainer> container;
    ASSERT_EQ(S_OK, ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log,
                                                                      frame::FrameSession::DefaultSettings()));
    ComPtr<IDtmEvents> events;
    ComPtr<IFdtDialog> dialog;
    ComPtr<IFdtActiveX> activeX;
    ComPtr<IDtmAuditTrailEvents> auditTrail;
    ASSERT_EQ(S_OK, container.As(&events));
    ASSERT_EQ(S_OK, container.As(&dialog));
    ASSERT_EQ(S_OK, container.As(&activeX));
    ASSERT_EQ(S_OK, container.As(&auditTrail));

    const ScopedBstr tag(u"TT 1");
    const ScopedBstr broken(u"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\"><Unknown/></FDT>");
    VARIANT_BOOL result = VARIANT_FALSE;
    ScopedBstr answer;
    EXPECT_EQ(S_OK, events->OnParameterChanged(tag, ScopedBstr(kChangeDocument)));
    EXPECT_EQ(S_OK, dialog->UserDialog(tag, ScopedBstr(kUserMessage), answer.Receive()));
    EXPECT_EQ(S_OK, activeX->OpenActiveXControlRequest(tag, ScopedBstr(kFunctionCall), &result));
    EXPECT_EQ(S_OK, auditTrail->OnAuditTrailEvent(tag, ScopedBstr(kFunctionEvent)));
    EXPECT_EQ(S_OK, events->OnErrorMessage(tag, ScopedBstr(u"<not a document")));
    EXPECT_EQ(S_OK, events->OnParameterChanged(tag, broken));
    EXPECT_EQ(S_OK, dialog->UserDialog(tag, broken, answer.Receive()));
    EXPECT_EQ(S_OK, activeX->OpenActiveXControlRequest(tag, broken, &result));
    EXPECT_EQ(S_OK, auditTrail->OnAuditTrailEvent(tag, nullptr));

    ASSERT_EQ(8u, log->DocumentCalls().size());
    EXPECT_EQ("", log->DocumentCalls()[0].documentSchema);
    EXPECT_EQ("x-schema:FDTUserMessageSchema.xml", log->DocumentCalls()[1].documentSchema);
    EXPECT_FALSE(log->CallsOf("OnErrorMessage")[0].carriesDocument);
    const auto invalid = log->InvalidDocuments();
    ASSERT_EQ(4u, invalid.size());
    const char* methods[] = {"OnParameterChanged", "UserDialog", "OpenActiveXControlRequest", "OnAuditTrailEvent"};
    for (std::size_t i = 0; i < invalid.size(); ++i)
        EXPECT_EQ(methods[i], invalid[i].method);
    EXPECT_NE(std::string::npos, invalid[0].documentError.find("Unknown")) << invalid[0].documentError;
    EXPECT_NE(std::string::npos, invalid[3].documentError.find("0xC00CE558")) << invalid[3].documentError;

    // The document itself is kept with the call.
    EXPECT_EQ(broken.View(), invalid[0].text);
    EXPECT_TRUE(log->CallsOf("OnParameterChanged")[0].carriesDocument);
}

}  // namespace
