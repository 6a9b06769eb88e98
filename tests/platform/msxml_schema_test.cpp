// The XDR schema cache: the FDT schema files parse, documents of each kind the DTM reads
// and writes validate against them, and invalid ones fail with the DOM's codes.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/xdr_schema.h"

namespace {

const std::string kSchemaDir = K7140_SCHEMA_DIR;

ComPtr<IXMLDOMSchemaCollection> NewCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    EXPECT_EQ(S_OK, MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf())));
    return cache;
}

HRESULT Add(IXMLDOMSchemaCollection* cache, const std::string& file, const std::string& folder = kSchemaDir)
{
    const std::u16string ns = u"x-schema:" + std::u16string(file.begin(), file.end());
    const std::string path = folder + "/" + file;
    ScopedBstr namespaceUri(ns);
    ScopedVariant location(std::u16string(path.begin(), path.end()));
    return cache->add(namespaceUri.Get(), location.Get());
}

std::vector<std::string> SchemaFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSchemaDir))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

ComPtr<IXMLDOMSchemaCollection> FullCache()
{
    ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
    for (const std::string& file : SchemaFiles())
        EXPECT_EQ(S_OK, Add(cache.Get(), file)) << file;
    return cache;
}

struct Loaded {
    ComPtr<IXMLDOMDocument2> doc;
    LONG code = 0;
    std::u16string reason;
};

Loaded Load(IXMLDOMSchemaCollection* cache, std::u16string_view text)
{
    Loaded result;
    EXPECT_EQ(S_OK, MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(result.doc.GetAddressOf())));
    ScopedVariant schemas;
    schemas.Set(static_cast<IUnknown*>(cache));
    EXPECT_EQ(S_OK, result.doc->putref_schemas(schemas.Get()));
    ScopedBstr bstr(text);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    result.doc->loadXML(bstr.Get(), &loaded);
    ComPtr<IXMLDOMParseError> error;
    result.doc->get_parseError(error.GetAddressOf());
    error->get_errorCode(&result.code);
    ScopedBstr reason;
    error->get_reason(reason.Receive());
    result.reason = reason.View();
    EXPECT_EQ(loaded == VARIANT_TRUE, result.code == 0);
    return result;
}

constexpr std::u16string_view kDpv1 =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n";
constexpr std::u16string_view kCall =
    u"<?xml version=\"1.0\"?> <FDT \txmlns\t\t=\"x-schema:DTMFunctionCallSchema.xml\" \txmlns:func\t="
    u"\"x-schema:DTMFunctionsSchema.xml\" \txmlns:appId\t=\"x-schema:FDTApplicationIdSchema.xml\" \txmlns:ops\t="
    u"\"x-schema:FDTOperationPhaseSchema.xml\">";

std::u16string Dpv1(std::u16string_view body) { return std::u16string(kDpv1) + std::u16string(body) + u"\n</FDT>"; }
std::u16string Call(std::u16string_view body) { return std::u16string(kCall) + std::u16string(body) + u"</FDT>"; }

TEST(MsxmlSchema, EveryFdtSchemaFileParses)
{
    const std::vector<std::string> files = SchemaFiles();
    EXPECT_GE(files.size(), 16u);
    for (const std::string& file : files) {
        msxml::XdrLoadError error;
        EXPECT_NE(nullptr, msxml::LoadXdrSchema(kSchemaDir + "/" + file, &error)) << file << ": " << error.reason;
    }
}

struct DocumentCase {
    const char* what;
    std::u16string text;
    LONG code;  // 0: valid
};

TEST(MsxmlSchema, DocumentsOfEachKindValidate)
{
    const DocumentCase cases[] = {
        {"connect request", Dpv1(u"\t<ConnectRequest\n\t\tapi        =\"0\"\n\t\tbusAddress =\"126\"\n\t/>"), 0},
        {"read request", Dpv1(u"\t <ReadRequest\n\t\tslot\t\t\t\t   =\"1\"\n\t\tindex\t\t\t\t   =\"16\"\n\t\t"
                              u"communicationReference =\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"\n\t/>"), 0},
        {"write request", Dpv1(u"<WriteRequest slot=\"1\" index=\"20\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\">"
                               u"<fdt:CommunicationData byteArray=\"0A1B\"/></WriteRequest>"), 0},
        {"connect response without api", Dpv1(u"<ConnectResponse errorCode=\"\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"), 0},
        {"read response", Dpv1(u"<ReadResponse errorCode=\"000000\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\">"
                               u"<fdt:CommunicationData byteArray=\"41C80000\"/></ReadResponse>"), 0},
        {"communication error", Dpv1(u"<fdt:CommunicationError errorCode=\"0A\" descriptor=\"Timeout\"/>"), 0},
        {"function call", Call(u"\t<FDTFunctionCall func:functionId=\"7\"/> "), 0},
        {"view call", Call(u"<FDTFunctionCall ops:operationPhase=\"engineering\">"
                           u"<appId:ApplicationId applicationId=\"fdtOnlineParameterize\"/></FDTFunctionCall>"), 0},
        {"user information", u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\">"
                             u"<FDTUserInformation userLevel=\"maintenance\"/></FDT>", 0},
        {"operation phase", u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"runtime\"/>", 0},
        {"device type", u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                        u"<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"0\" deviceTypeId=\"28992\" "
                        u"deviceTypeInformation=\"#Profibus_DP\r\nVendor_Name = &quot;Norvel&quot;\">"
                        u"<fdt:VersionInformation name=\"K71.40\" vendor=\"Norvel\" version=\"1.11\" date=\"2007-09-17\"/>"
                        u"<fdt:SupportedLanguages><fdt:LanguageId languageId=\"1033\"/></fdt:SupportedLanguages>"
                        u"<fdt:BusCategories><fdt:BusCategory busCategory=\"036D1499-387B-11D4-86E1-00E0987270B9\" "
                        u"busCategoryName=\"Profibus DP/V1\"/></fdt:BusCategories>"
                        u"<fdt:DeviceIcon path=\"C:\\DTM\\Documents\\K7140PaDtm.ico\"/></fdt:DtmDeviceType></FDT>", 0},
        {"information", u"<?xml version=\"1.0\"?>\r\n<FDT xmlns=\"x-schema:DTMInformationSchema.xml\" "
                        u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns:fdtappid=\"x-schema:FDTApplicationIdSchema.xml\">"
                        u"<DtmInfo><FDTVersion major=\"1\" minor=\"2\"/><fdt:VersionInformation name=\"K71.40 PA\" "
                        u"readAccess=\"1\" writeAccess=\"0\" vendor=\"Norvel\" version=\"1.11\" date=\"2007-09-17\"/>"
                        u"<DtmDeviceTypes><fdt:DtmDeviceType deviceTypeId=\"28992\"/></DtmDeviceTypes></DtmInfo></FDT>", 0},
        {"functions", u"<?xml version=\"1.0\"?> <FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" "
                      u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\">"
                      u"<Functions label=\"Functions\" fdt:name=\"\" help=\"\">"
                      u"<Function label=\"About\" fdt:name=\"About\" help=\"\" hasGUI=\"0\" functionId=\"149\" printable=\"0\" "
                      u"resizable=\"0\"> <Status toggle=\"0\" checked=\"0\" enabled=\"1\" hidden=\"0\" separator=\"0\"/> </Function>"
                      u"<StandardFunctions fdt:name=\"Std\" help=\"\"> <appId:ApplicationId applicationId=\"fdtObserve\"/>"
                      u"<StandardFunction fdt:name=\"Online\" help=\"\" functionId=\"12\" printableStandardFunction=\"0\" "
                      u"resizableStandardFunction=\"1\"> <Status enabled=\"1\"/> "
                      u"<appId:ApplicationId applicationId=\"fdtOnlineParameterize\"/></StandardFunction></StandardFunctions>"
                      u"<Document label=\"Manual\" help=\"\" path=\"a.pdf\"><MimeType mime-type=\"application/pdf\"/></Document>"
                      u"</Functions></FDT>", 0},
        {"user message", u"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                         u"<FDTUserMessage messageType=\"messageQuestion\" messageButtons=\"buttonsYesNo\" "
                         u"messageDefault=\"buttonYes\" title=\"Release DTM\"><TextLine fdt:string=\"Discard?\"/>"
                         u"</FDTUserMessage></FDT>", 0},
        {"audit trail", u"<?xml version=\"1.0\"?>\n<FDT xmlns=\"x-schema:DTMAuditTrailSchema.xml\"\n\t "
                        u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n\t<AuditTrailEvent   >\n\t\t"
                        u"<AuditTrailVariableEvent fdt:name=\"Tag\">\n\t\t\t<ChangedFrom><AuditTrailVariable fdt:display=\"a\"/>"
                        u"</ChangedFrom><ChangedTo><AuditTrailVariable fdt:display=\"b\"/></ChangedTo>"
                        u"</AuditTrailVariableEvent>\n\t</AuditTrailEvent>\n</FDT>\n", 0},
        {"parameters", u"<?xml version=\"1.0\"?> <FDT xmlns\t\t\t\t=\"x-schema:DTMParameterSchema.xml\" \txmlns:fdt\t\t\t="
                       u"\"x-schema:FDTDataTypesSchema.xml\" \tfdt:storageState\t=\"transient\" \tfdt:dataSetState\t="
                       u"\"allDataLoaded\"> \t<fdt:DtmDeviceType deviceTypeId=\"28992\"/> \t<DtmDevice fdt:tag=\"TT 101\"> "
                       u"<BusInformation><MasterSlaveBus fdt:readAccess=\"1\" fdt:writeAccess=\"1\" busAddress=\"126\"/>"
                       u"</BusInformation><ExportedVariables><fdt:DtmVariables name=\"ExportedVariables\">"
                       u"<fdt:DtmVariables name=\"PB\"><fdt:DtmVariable name=\"TAG_DESC\" descriptor=\"Tag\">"
                       u"<fdt:Value readAccess=\"1\" writeAccess=\"1\"><fdt:Display string=\"x\"/></fdt:Value>"
                       u"</fdt:DtmVariable></fdt:DtmVariables><fdt:DtmVariable name=\"PV\"><fdt:Value readAccess=\"1\" "
                       u"writeAccess=\"0\"><fdt:Variant dataType=\"float\"> <fdt:NumberData number=\"21.5\" /></fdt:Variant>"
                       u"</fdt:Value></fdt:DtmVariable></fdt:DtmVariables></ExportedVariables>"
                       u"\t<InternalTopology fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n\t<InternalChannel "
                       u"fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n\t\t<Module moduleId=\"0\" moduleTypeId=\"1\" "
                       u"slot=\"1\" configurationData=\"94\">\n\t\t\t<fdt:VersionInformation\n\t\t\t  name=\"AI\"\n"
                       u"\t\t\t  vendor=\"Norvel\"\n\t\t\t/>\n\t\t\t\t<fdt:ChannelReferences>\n<fdt:ChannelReference "
                       u"idref = \"c1\" />\n\t\t\t\t</fdt:ChannelReferences>\n\t\t</Module>\n\t</InternalChannel>\n"
                       u"\t</InternalTopology>\n\t</DtmDevice> </FDT> ", 0},
        {"documentation", u"<?xml version=\"1.0\"?> <FDT \txmlns=\"x-schema:DTMDocumentationSchema.xml\" "
                          u"\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" \txmlns:dtmi=\"x-schema:DTMInformationSchema.xml\" "
                          u"\ttitle=\"Documentation\" \tfdt:classificationId=\"dtmSpecific\" fdt:manufacturerId=\"0\" "
                          u"\tfdt:deviceTypeId=\"0\" \tfdt:date=\"2026-12-01\"> \t<fdt:VersionInformation name=\"K71.40\" "
                          u"vendor=\"NORVEL\" \t\tversion=\"1.11\" date=\"2007-09-17\" descriptor=\"\"/> \t\t<DocumentVariables "
                          u"fdt:name=\"DTM Parameters\"> \t\t\t<GraphicReference title=\"K71.40\" path=\"p\"/>  \t\t\t"
                          u"<DocumentVariable fdt:name=\"Tag (VT_BSTR)\" fdt:display=\"a &amp; b\" />\t\t</DocumentVariables> "
                          u"\t\t<DTMStyleForCompleteDocument/> \t<DTMSpecificXMLData/> </FDT> ", 0},
        {"channel", u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusChannelParameterSchema.xml\"      "
                    u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t<FDTChannelType>\t<fdt:VersionInformation\t  "
                    u"name=\"ProcessChannel\"\t/>\t</FDTChannelType>\t<FDTChannel fdt:tag=\"PV\" fdt:id=\"c1\" \t      "
                    u"protectedByChannelAssignment=\"0\" number=\"1\" fdt:dataType=\"Float\" fdt:signalType=\"input\">"
                    u"\t\t<DpAddress bitPosition=\"0\" bitLength=\"40\"/>\t</FDTChannel></FDT>", 0},
        {"device status", u"<?xml version=\"1.0\"?> <FDT xmlns=\"x-schema:DTMDeviceStatusSchema.xml\" \t\t"
                          u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"> \t<DtmDeviceStatus fdt:statusFlag=\"ok\"/> </FDT> ", 0},
        {"no namespace", u"<PARAMETERS> \r\n<Parameter \r\n\tid    =\"5\" \r\n/> \r\n</PARAMETERS> \r\n", 0},

        {"missing required attribute", Dpv1(u"<ReadRequest index=\"16\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"),
         XML_REQUIRED_ATTRIBUTE_MISSING},
        {"write request without its data", Dpv1(u"<WriteRequest slot=\"1\" index=\"2\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"),
         XML_ELEMENT_NOT_COMPLETE},
        {"response without errorCode", Dpv1(u"<WriteResponse communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"), 0},
        {"second response in a closed model", Dpv1(u"<WriteResponse errorCode=\"\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"
                                                   u"<WriteResponse errorCode=\"\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"),
         XML_INVALID_CONTENT},
        {"foreign element in a closed model", Call(u"<FDTFunctionCall func:functionId=\"7\"><Extra xmlns=\"\"/></FDTFunctionCall>"),
         XML_INVALID_CONTENT},
        {"undeclared element", Call(u"<FDTFunctionCal func:functionId=\"7\"/>"), XML_ELEMENT_UNDECLARED},
        {"undeclared attribute", Dpv1(u"<ConnectRequest api=\"0\" busAddress=\"1\" speed=\"fast\"/>"),
         XML_ATTRIBUTE_NOT_DEFINED},
        {"bad enumeration", u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><FDTUserInformation userLevel=\"admin\"/></FDT>",
         XML_ATTRIBUTE_VALUE},
        {"bad application id", Call(u"<FDTFunctionCall><appId:ApplicationId applicationId=\"fdtPlay\"/></FDTFunctionCall>"),
         XML_ATTRIBUTE_VALUE},
        {"ui1 out of range", Dpv1(u"<ConnectRequest api=\"0\" busAddress=\"300\"/>"), XML_ATTRIBUTE_VALUE},
        {"reference that is no GUID", Dpv1(u"<WriteResponse errorCode=\"\" communicationReference=\"ref-1\"/>"),
         XML_ATTRIBUTE_VALUE},
        {"odd hex digits", Dpv1(u"<ReadResponse errorCode=\"000\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\"/>"), XML_ATTRIBUTE_VALUE},
        {"function id not a number", Call(u"<FDTFunctionCall func:functionId=\"seven\"/>"), XML_ATTRIBUTE_VALUE},
        {"text in element-only content", Dpv1(u"<WriteRequest slot=\"1\" index=\"2\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\">text"
                                              u"<fdt:CommunicationData byteArray=\"00\"/></WriteRequest>"),
         XML_ILLEGAL_TEXT},
        {"incomplete content", u"<FDT xmlns=\"x-schema:DTMInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                               u"<DtmInfo><FDTVersion major=\"1\" minor=\"2\"/></DtmInfo></FDT>",
         XML_ELEMENT_NOT_COMPLETE},
        {"content in an empty element", Dpv1(u"<ConnectRequest api=\"0\" busAddress=\"1\">x</ConnectRequest>"),
         XML_EMPTY_NOT_ALLOWED},
        {"unknown schema", u"<FDT xmlns=\"x-schema:NoSuchSchema.xml\"/>", XML_E_SCHEMA_NOT_FOUND},
        {"blank-padded date", u"<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\" "
                              u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:date=\"2026-12- 1\"/>",
         XML_ATTRIBUTE_VALUE},
        {"device icon without its path", u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" "
                                         u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmDeviceType>"
                                         u"<fdt:DeviceIcon/></fdt:DtmDeviceType></FDT>",
         XML_REQUIRED_ATTRIBUTE_MISSING},
    };
    ComPtr<IXMLDOMSchemaCollection> cache = FullCache();
    for (const DocumentCase& c : cases) {
        const Loaded loaded = Load(cache.Get(), c.text);
        EXPECT_EQ(c.code, loaded.code) << c.what << std::hex << " got 0x" << loaded.code << ": "
                                       << std::string(loaded.reason.begin(), loaded.reason.end());
    }
}

TEST(MsxmlSchema, MissingSchemaFailsWithItsFileNameAndNoNamespaceLoadsUnchecked)
{
    ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
    for (const char* file : {"FDTDataTypesSchema.xml", "FDTApplicationIdSchema.xml", "DTMFunctionsSchema.xml",
                             "DTMFunctionCallSchema.xml"})
        ASSERT_EQ(S_OK, Add(cache.Get(), file));
    const Loaded missing = Load(cache.Get(), Call(u"<FDTFunctionCall func:functionId=\"7\"/>"));
    EXPECT_EQ(XML_E_SCHEMA_NOT_FOUND, missing.code);
    EXPECT_NE(std::u16string::npos, missing.reason.find(u"FDTOperationPhaseSchema.xml"));

    ASSERT_EQ(S_OK, Add(cache.Get(), "FDTOperationPhaseSchema.xml"));
    EXPECT_EQ(0, Load(cache.Get(), Call(u"<FDTFunctionCall func:functionId=\"7\"/>")).code);
    EXPECT_EQ(0, Load(cache.Get(), u"<localization><Languages/></localization>").code);
}

TEST(MsxmlSchema, TypedValuesFollowTheSchemaTypes)
{
    ComPtr<IXMLDOMSchemaCollection> cache = FullCache();
    const Loaded loaded = Load(cache.Get(), Dpv1(u"<ConnectResponse errorCode=\"00B0FF\" communicationReference=\"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912\" "
                                                 u"api=\"0\" busAddress=\"126\"/>"));
    ASSERT_EQ(0, loaded.code);
    ComPtr<IXMLDOMNode> node;
    ScopedBstr errorCode(u"FDT/ConnectResponse/@errorCode");
    ASSERT_EQ(S_OK, loaded.doc->selectSingleNode(errorCode.Get(), node.GetAddressOf()));
    ScopedVariant value;
    ASSERT_EQ(S_OK, node->get_nodeTypedValue(value.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_UI1, value.type());
    ASSERT_EQ(3u, value.Get().parray->rgsabound[0].cElements);
    EXPECT_EQ(0xB0, static_cast<BYTE*>(value.Get().parray->pvData)[1]);
    ScopedVariant type;
    ASSERT_EQ(S_OK, node->get_dataType(type.Receive()));
    EXPECT_EQ(std::u16string_view(u"bin.hex"), type.Get().bstrVal);

    ScopedBstr address(u"FDT/ConnectResponse/@busAddress");
    ASSERT_EQ(S_OK, loaded.doc->selectSingleNode(address.Get(), node.ReleaseAndGetAddressOf()));
    ASSERT_EQ(S_OK, node->get_nodeTypedValue(value.Receive()));
    ASSERT_EQ(VT_UI1, value.type());
    EXPECT_EQ(126, value.Get().bVal);

    ScopedBstr reference(u"FDT/ConnectResponse/@communicationReference");
    ASSERT_EQ(S_OK, loaded.doc->selectSingleNode(reference.Get(), node.ReleaseAndGetAddressOf()));
    ASSERT_EQ(S_OK, node->get_nodeTypedValue(value.Receive()));
    EXPECT_EQ(VT_BSTR, value.type());

    // A node typed in the document itself.
    const Loaded inline_typed = Load(cache.Get(), u"<a xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"i2\"> -12 </a>");
    ASSERT_EQ(0, inline_typed.code);
    ScopedBstr root(u"a");
    ASSERT_EQ(S_OK, inline_typed.doc->selectSingleNode(root.Get(), node.ReleaseAndGetAddressOf()));
    ASSERT_EQ(S_OK, node->get_nodeTypedValue(value.Receive()));
    ASSERT_EQ(VT_I2, value.type());
    EXPECT_EQ(-12, value.Get().iVal);

    // fixed.14.4 keeps all eighteen digits (a double would round the last ones).
    struct FixedRow {
        std::u16string_view text;
        LONGLONG ten_thousandths;
    };
    for (const FixedRow& row : {FixedRow{u"99999999999999.9999", 999999999999999999LL},
                                FixedRow{u"-12345678901234.5678", -123456789012345678LL}, FixedRow{u"7.5", 75000},
                                FixedRow{u"+3", 30000}}) {
        const Loaded fixed = Load(cache.Get(), u"<a xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"fixed.14.4\">" +
                                                   std::u16string(row.text) + u"</a>");
        ASSERT_EQ(0, fixed.code);
        ASSERT_EQ(S_OK, fixed.doc->selectSingleNode(root.Get(), node.ReleaseAndGetAddressOf()));
        ASSERT_EQ(S_OK, node->get_nodeTypedValue(value.Receive()));
        ASSERT_EQ(VT_CY, value.type());
        EXPECT_EQ(row.ten_thousandths, value.Get().cyVal.int64) << std::string(row.text.begin(), row.text.end());
    }
}

TEST(MsxmlSchema, AddingANamespaceAgainReplacesItsSchema)
{
    // A folder of this process's own: test programs of other builds may run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("k7140_msxml_replace." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const char* file, const char* attribute) {
        std::ofstream(folder / file) << "<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                        "<ElementType name=\"R\" content=\"empty\" model=\"closed\"><AttributeType name=\""
                                     << attribute << "\" required=\"yes\"/><attribute type=\"" << attribute
                                     << "\"/></ElementType></Schema>";
    };
    write("One.xml", "a");
    write("Two.xml", "b");
    ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
    ScopedBstr ns(u"x-schema:One.xml");
    // Backslashes in a location are read as folder separators.
    std::string one = (folder / "One.xml").string(), two = (folder / "Two.xml").string();
    std::replace(two.begin(), two.end(), '/', '\\');
    ScopedVariant first(std::u16string(one.begin(), one.end())), second(std::u16string(two.begin(), two.end()));
    ASSERT_EQ(S_OK, cache->add(ns.Get(), first.Get()));
    EXPECT_EQ(0, Load(cache.Get(), u"<R xmlns=\"x-schema:One.xml\" a=\"1\"/>").code);
    ASSERT_EQ(S_OK, cache->add(ns.Get(), second.Get()));
    EXPECT_EQ(0, Load(cache.Get(), u"<R xmlns=\"x-schema:One.xml\" b=\"1\"/>").code);
    EXPECT_EQ(XML_ATTRIBUTE_NOT_DEFINED, Load(cache.Get(), u"<R xmlns=\"x-schema:One.xml\" a=\"1\" b=\"1\"/>").code);
    LONG length = 0;
    cache->get_length(&length);
    EXPECT_EQ(1, length);

    ScopedVariant missing(u"/no/such/folder/Missing.xml");
    EXPECT_TRUE(FAILED(cache->add(ns.Get(), missing.Get())));
    std::filesystem::remove_all(folder);
}

TEST(MsxmlSchema, ParsedSchemaFilesAreSharedByPath)
{
    msxml::XdrLoadError error;
    const auto first = msxml::LoadXdrSchema(kSchemaDir + "/FDTDataTypesSchema.xml", &error);
    std::string backslashed = kSchemaDir + "/FDTDataTypesSchema.xml";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const auto second = msxml::LoadXdrSchema(backslashed, &error);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first.get(), second.get());
    for (int i = 0; i < 50; ++i) {
        ComPtr<IXMLDOMSchemaCollection> cache = NewCache();
        ASSERT_EQ(S_OK, Add(cache.Get(), "FDTDataTypesSchema.xml"));
    }
    EXPECT_EQ(first.get(), msxml::LoadXdrSchema(kSchemaDir + "/FDTDataTypesSchema.xml", &error).get());
}

}  // namespace
