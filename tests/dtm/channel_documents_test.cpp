// The channels as documents: the channel collection and references, the internal topology of
// the parameter document, the configured channels of Config and the process channels that a
// module configuration rebuilds.
#include <gtest/gtest.h>

#include <functional>

#include "dataset/persist_stream_bytes.h"
#include "dtm/channel_test_dtm.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterDocument.h"
#include "lib/document_checker.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

using ChannelDocumentsTest = ChannelTest;

// A name that markup, quotes and a non-Latin script must not break.
const std::u16string kAwkwardName = u"Kanal \"\u0416\u0435\u043b\u0442\u044b\u0439\" & <Co>";

std::u16string Count(std::u16string_view text, std::u16string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + 1))
        ++n;
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

ComPtr<IXMLDOMDocument2> Loaded(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument2> document;
    EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ScopedBstr source(text);
    EXPECT_EQ(S_OK, document->loadXML(source.Get(), &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    return document;
}

std::vector<std::u16string> Texts(IXMLDOMNode* node, const char16_t* query)
{
    std::vector<std::u16string> texts;
    ComPtr<IXMLDOMNodeList> list;
    ScopedBstr path(query);
    if (FAILED(node->selectNodes(path.Get(), list.GetAddressOf())) || !list)
        return texts;
    LONG length = 0;
    list->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        list->get_item(i, item.GetAddressOf());
        ScopedBstr text;
        item->get_text(text.Receive());
        texts.emplace_back(text.View());
    }
    return texts;
}

std::u16string Topology(ChannelDtm& d, std::u16string* references = nullptr)
{
    ScopedBstr refs, topology;
    EXPECT_EQ(S_OK, d.modules->GetChannelTopology(refs.Receive(), topology.Receive()));
    if (references != nullptr)
        *references = refs.Get() == nullptr ? u"(null)" : std::u16string(refs.View());
    return topology.Get() == nullptr ? u"(null)" : std::u16string(topology.View());
}

// The parameter document, which the frame checks against its schema folder.
std::u16string CheckedParameters(ChannelDtm& d)
{
    ComPtr<IDtmParameter> parameters;
    d.dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()));
    ScopedBstr document;
    EXPECT_EQ(S_OK, parameters->GetParameters(nullptr, document.Receive()));
    frame::DocumentChecker checker;
    EXPECT_EQ("", checker.Check(document.View()).ErrorText());
    return std::u16string(document.View());
}

std::u16string ModuleConfigurationValue(ChannelDtm& d)
{
    ComPtr<IParameterAccess> access;
    d.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    ScopedVariant value;
    access->GetParameterValue(ScopedVariant(LONG{103}), value.Receive());
    return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"?";
}

std::u16string ChannelDocument(const char16_t* tag, const char16_t* id, int number, const char16_t* type,
                               const char16_t* signal, int position, int length)
{
    const auto text = [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    return std::u16string(
               u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusChannelParameterSchema.xml\"      "
               u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t<FDTChannelType>\t<fdt:VersionInformation\t  "
               u"name=\"ProcessChannel\"\t/>\t</FDTChannelType>\t<FDTChannel fdt:tag=\"") +
           tag + u"\" fdt:id=\"" + id + u"\" \t      protectedByChannelAssignment=\"0\" number=\"" + text(number) +
           u"\" fdt:dataType=\"" + type + u"\" fdt:signalType=\"" + signal + u"\">\t\t<DpAddress bitPosition=\"" +
           text(position) + u"\" bitLength=\"" + text(length) + u"\"/>\t</FDTChannel></FDT>";
}

std::u16string DpChannel(const std::u16string& attributes, const std::u16string& bitLength)
{
    return u"<DPChannel " + attributes + u"><DpAddress bitPosition=\"0\" bitLength=\"" + bitLength + u"\"/></DPChannel>";
}

std::u16string Module(const std::u16string& attributes, const std::u16string& channels)
{
    return u"<Module " + attributes + u"><ChannelList>" + channels + u"</ChannelList></Module>";
}

// The device part of the parameter document before its variables: the tag, the channel
// references, the bus information and the internal topology.
std::u16string DevicePart(ChannelDtm& d)
{
    ComPtr<IDtmParameter> parameters;
    d.dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()));
    ScopedBstr document;
    EXPECT_EQ(S_OK, parameters->GetParameters(nullptr, document.Receive()));
    const std::u16string_view text = document.View();
    const std::size_t start = text.find(u"<DtmDevice"), end = text.find(u"<ExportedVariables");
    EXPECT_TRUE(start != std::u16string_view::npos && end != std::u16string_view::npos && start < end);
    return start < end && end != std::u16string_view::npos ? std::u16string(text.substr(start, end - start)) : u"";
}

// GetParameters asked before and after each way the channels or the module configuration
// change answers what a DTM that never answered before gives in the same state.
TEST_F(ChannelDocumentsTest, TopologyFollowsEveryChangeAsAFreshDtmBuildsIt)
{
    const std::u16string otherModules =
        u"<ModuleList>" +
        Module(u"moduleId=\"5\" name=\"Other &amp; more\" config=\"A1\"",
               DpChannel(u"signalType=\"input\" dataType=\"float\"", u"32") +
                   DpChannel(u"signalType=\"output\" dataType=\"byte\"", u"8")) +
        u"</ModuleList>";
    const auto storeModules = [&](ChannelDtm& d) {
        ComPtr<IParameterAccess> access;
        d.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
        ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(LONG{103}), ScopedVariant(otherModules)));
    };
    // What the other changes bring: a project saved with other channels, an export of another
    // configuration, the frame's collection of other channels and a parameter document with
    // another tag, each made once by DTMs of their own.
    std::vector<BYTE> project;
    std::vector<BYTE> exported;
    std::u16string collection, renamed;
    {
        ChannelDtm source;
        ASSERT_EQ(S_OK, source.SetModules(otherModules));
        ASSERT_EQ(S_OK, source.Add(u"Extra"));
        const ComPtr<IStream> saved = k7140::testing::StreamOf({});
        ASSERT_EQ(S_OK, source.persist->Save(saved.Get(), TRUE));
        project = k7140::testing::BytesOf(saved.Get());
        const ComPtr<IStream> exportStream = k7140::testing::StreamOf({});
        ComPtr<IDtmImportExport> transfer;
        source.dtm->QueryInterface(IID_PPV_ARGS(transfer.GetAddressOf()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, transfer->Export(exportStream.Get(), &ok));
        exported = k7140::testing::BytesOf(exportStream.Get());
        source.collection->SetChannelFlag(VARIANT_TRUE);
        collection = source.Collection();
        ChannelDtm plain;
        renamed = CheckedParameters(plain);
        const std::size_t tag = renamed.find(u"fdt:tag=\"") + 9;
        ASSERT_NE(std::u16string::npos, renamed.find(u'"', tag));
        renamed.replace(tag, renamed.find(u'"', tag) - tag, u"TT 109");
    }
    const struct {
        const char* what;
        std::function<void(ChannelDtm&)> change;
    } changes[] = {
        {"a module configuration set", [&](ChannelDtm& d) { ASSERT_EQ(S_OK, d.SetModules(otherModules)); }},
        {"its value stored as a page's Apply stores one", storeModules},
        {"SetParameters with another tag",
         [&](ChannelDtm& d) {
             ComPtr<IDtmParameter> parameters;
             d.dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()));
             VARIANT_BOOL ok = VARIANT_FALSE;
             ASSERT_EQ(S_OK, parameters->SetParameters(nullptr, ScopedBstr(renamed), &ok));
             EXPECT_EQ(VARIANT_TRUE, ok);
         }},
        {"an import of another configuration",
         [&](ChannelDtm& d) {
             ComPtr<IDtmImportExport> transfer;
             d.dtm->QueryInterface(IID_PPV_ARGS(transfer.GetAddressOf()));
             VARIANT_BOOL ok = VARIANT_FALSE;
             ASSERT_EQ(S_OK, transfer->Import(k7140::testing::StreamOf(exported).Get(), &ok));
             EXPECT_EQ(VARIANT_TRUE, ok);
         }},
        {"a stream loaded after a release",
         [&](ChannelDtm& d) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             ASSERT_EQ(S_OK, d.dtm->PrepareToRelease(&ok));
             ASSERT_EQ(S_OK, d.persist->Load(k7140::testing::StreamOf(project).Get()));
             d.Advance(kStateConfigured);
             ASSERT_EQ(kStateConfigured, d.State());
         }},
        {"a channel added", [&](ChannelDtm& d) { ASSERT_EQ(S_OK, d.Add(u"Added")); }},
        {"a channel removed", [&](ChannelDtm& d) { ASSERT_EQ(S_OK, d.Remove(u"ChannelId_M1_C1")); }},
        {"the frame's channel collection",
         [&](ChannelDtm& d) { ASSERT_EQ(S_OK, d.collection->SetChannelCollection(ScopedBstr(collection))); }},
        {"a channel's own module index",
         [&](ChannelDtm& d) {
             ComPtr<IChannelModule> module;
             ASSERT_EQ(S_OK, d.Object(u"ChannelId_M1_C0")->QueryInterface(IID_PPV_ARGS(module.GetAddressOf())));
             ASSERT_EQ(S_OK, module->SetModuleIndex(0));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ChannelDtm d;
        const std::u16string before = DevicePart(d);
        ASSERT_EQ(before, DevicePart(d));  // asked again, the same
        c.change(d);
        const std::u16string after = DevicePart(d);
        ChannelDtm fresh;
        c.change(fresh);
        EXPECT_EQ(DevicePart(fresh), after);
        EXPECT_NE(before, after);
    }
}

TEST_F(ChannelDocumentsTest, CollectionAndReferencesText)
{
    ChannelDtm d(kStateDataComplete);
    ScopedBstr untouched;
    EXPECT_EQ(S_OK, d.collection->GetChannelCollection(untouched.Receive()));
    EXPECT_EQ(nullptr, untouched.Get());  // the flag is clear: no change to tell
    ScopedBstr references;
    EXPECT_EQ(S_OK, d.control->GetChannelReferences(references.Receive()));
    EXPECT_EQ(nullptr, references.Get());

    d.collection->SetChannelFlag(VARIANT_TRUE);
    EXPECT_EQ(u"<ChannelCollection> </ChannelCollection> ", d.Collection());

    ASSERT_EQ(S_OK, d.Add(kAwkwardName));
    ASSERT_EQ(S_OK, d.Add(u"ChannelId_B"));
    ScopedBstr parameters;
    ComPtr<IParameterDocument> channelParameters;
    ASSERT_EQ(S_OK, d.Object(u"ChannelId_B")->QueryInterface(IID_PPV_ARGS(channelParameters.GetAddressOf())));
    ASSERT_EQ(S_OK, channelParameters->GetParameterDocument(parameters.Receive()));
    const std::u16string collection = d.Collection();
    const std::u16string escaped = u"Kanal &quot;\u0416\u0435\u043b\u0442\u044b\u0439&quot; &amp; &lt;Co&gt;";
    EXPECT_EQ(u"<ChannelCollection> <Channel name =\"" + escaped + u"\" clsid =\"" + ProcessChannelClsid() + u"\"> \r\n\t" +
                  std::u16string(parameters.View()) + u" </Channel> <Channel name =\"ChannelId_B\" clsid =\"" +
                  ProcessChannelClsid() + u"\"> \r\n\t" + std::u16string(parameters.View()) +
                  u" </Channel> </ChannelCollection> ",
              collection);
    const auto loaded = Loaded(collection);
    EXPECT_EQ((std::vector<std::u16string>{kAwkwardName, u"ChannelId_B"}), Texts(loaded.Get(), u"ChannelCollection/Channel/@name"));

    ASSERT_EQ(S_OK, d.control->GetChannelReferences(references.Receive()));
    EXPECT_EQ(u"<fdt:ChannelReferences> <fdt:ChannelReference idref = \"" + escaped +
                  u"\" /><fdt:ChannelReference idref = \"ChannelId_B\" /> </fdt:ChannelReferences>",
              references.View());
}

TEST_F(ChannelDocumentsTest, ConfigAddsTheFourConfiguredChannelsWithOneSaveRequest)
{
    ChannelDtm d(kStateDataComplete);
    const std::size_t saves = d.SaveRequests();
    d.Advance(kStateConfigured);
    EXPECT_EQ(saves + 1, d.SaveRequests());
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M0_C0", u"ChannelId_M0_C1", u"ChannelId_M1_C0", u"ChannelId_M1_C1"}),
              d.Names());
    // Each channel numbered by its place over all modules.
    const std::u16string last = d.ChannelDocument(u"ChannelId_M1_C1");
    EXPECT_NE(std::u16string::npos, last.find(u"number=\"3\" \t\t\tfdt:dataType=\"byte\""));
    frame::DocumentChecker checker;
    for (const std::u16string& name : d.Names())
        EXPECT_EQ("", checker.Check(d.ChannelDocument(name)).ErrorText());

    // A second Config finds them listed and adds nothing.
    VARIANT_BOOL ok = VARIANT_TRUE;
    ScopedBstr user(UserInformation(u"operator"));
    EXPECT_EQ(S_OK, d.dtm->Config(user.Get(), &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(4u, d.Names().size());
    EXPECT_EQ(saves + 1, d.SaveRequests());

    // The parameter document shows both modules with their channels.
    const std::u16string document = CheckedParameters(d);
    EXPECT_EQ(u"2", Count(document, u"<InternalChannel "));
    EXPECT_EQ(u"2", Count(document, u"moduleTypeId=\"2\" "));
    EXPECT_EQ(u"2", Count(document, u"configurationData=\"94\""));
    std::u16string references;
    const std::u16string topology = Topology(d, &references);
    EXPECT_EQ(u"(null)", references);
    EXPECT_EQ(
        u"\t<InternalTopology fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n"
        u"\t<InternalChannel fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n\t\t<Module moduleId=\"0\" moduleTypeId=\"2\" "
        u"slot=\"0\" configurationData=\"94\">\n\t\t\t<fdt:VersionInformation\n\t\t\t  name=\"Analog Input (AI) short\"\n"
        u"\t\t\t  vendor=\"Norvel\"\n\t\t\t  version=\"1.11\"\n\t\t\t  date=\"2007-09-17\"\n\t\t\t/>\n"
        u"\t\t\t\t<fdt:ChannelReferences>\n<fdt:ChannelReference idref = \"ChannelId_M0_C0\" />\n"
        u"<fdt:ChannelReference idref = \"ChannelId_M0_C1\" />"
        u"\t\t\t\t</fdt:ChannelReferences>\n\t\t</Module>\n\t</InternalChannel>\n",
        topology.substr(0, topology.find(u"\t<InternalChannel", 60)));
}

TEST_F(ChannelDocumentsTest, TopologyPlacesEveryReference)
{
    // No channel: two null texts.
    ChannelDtm empty(kStateDataComplete);
    std::u16string references;
    EXPECT_EQ(u"(null)", Topology(empty, &references));
    EXPECT_EQ(u"(null)", references);

    ChannelDtm d;
    d.Add(kAwkwardName);  // no module
    d.Add(u"ChannelId_far");
    ComPtr<IChannelModule> module;
    ASSERT_EQ(S_OK, d.Object(u"ChannelId_far")->QueryInterface(IID_PPV_ARGS(module.GetAddressOf())));
    module->SetModuleIndex(7);  // a module the configuration does not hold
    const std::u16string topology = Topology(d, &references);
    EXPECT_EQ(u"<fdt:ChannelReferences> <fdt:ChannelReference idref = \"Kanal &quot;\u0416\u0435\u043b\u0442\u044b\u0439&quot; "
              u"&amp; &lt;Co&gt;\" /><fdt:ChannelReference idref = \"ChannelId_far\" /> </fdt:ChannelReferences>",
              references);
    EXPECT_EQ(u"2", Count(topology, u"<InternalChannel "));
    const std::u16string document = CheckedParameters(d);
    const auto loaded = Loaded(document);
    EXPECT_EQ((std::vector<std::u16string>{kAwkwardName, u"ChannelId_far"}),
              Texts(loaded.Get(), u"FDT/DtmDevice/fdt:ChannelReferences/fdt:ChannelReference/@idref"));

    // A module configuration from elsewhere (an import) whose attributes do not fit the
    // document's types: moduleTypeId 0 and no configuration data, the document still valid.
    ComPtr<IParameterAccess> access;
    d.dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    const std::u16string odd = u"<ModuleList>" + Module(u"moduleId=\"-4\" name=\"A &amp; B\" config=\"9Z\"", u"") +
                               Module(u"moduleId=\"x\" config=\"945\"", u"") + u"</ModuleList>";
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(LONG{103}), ScopedVariant(odd)));
    const std::u16string checked = CheckedParameters(d);
    EXPECT_EQ(u"2", Count(checked, u"moduleTypeId=\"0\" "));
    EXPECT_EQ(u"2", Count(checked, u"configurationData=\"\""));
    EXPECT_NE(std::u16string::npos, checked.find(u"name=\"A &amp; B\""));
}

TEST_F(ChannelDocumentsTest, AModuleConfigurationRebuildsTheProcessChannels)
{
    ChannelDtm d;
    const ComPtr<IUnknown> kept = d.Object(u"ChannelId_M1_C1");
    d.frameSide->Settings().childDtms[u"TT 101/ChannelId_M1_C1"] = {u"TT 301"};
    const std::u16string valueStatus = DpChannel(u"tag=\"PV &amp; more\" dataType=\"float\" signalType=\"input\"", u"32") +
                                       DpChannel(u"dataType=\"byte\" signalType=\"input\"", u"8");
    const std::u16string configuration = u"<ModuleList>" + Module(u"moduleId=\"2\" config=\"94\"", valueStatus) +
                                         Module(u"moduleId=\"2\" config=\"94\"", valueStatus) + u"</ModuleList>";
    const std::size_t saves = d.SaveRequests();
    ASSERT_EQ(S_OK, d.SetModules(configuration));
    EXPECT_EQ(configuration, ModuleConfigurationValue(d));
    EXPECT_EQ(saves + 1, d.SaveRequests());  // the stored text and the new channels together

    // The removable channels were made anew; the one with a child DTM kept its object.
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M1_C1", u"ChannelId_M0_C0", u"ChannelId_M0_C1", u"ChannelId_M1_C0"}),
              d.Names());
    EXPECT_EQ(kept.Get(), d.Object(u"ChannelId_M1_C1").Get());
    EXPECT_EQ(ChannelDocument(u"PV &amp; more", u"ChannelId_M0_C0", 0, u"float", u"input", 0, 32),
              d.ChannelDocument(u"ChannelId_M0_C0"));
    EXPECT_EQ(ChannelDocument(u"ChannelTag_M0_C1", u"ChannelId_M0_C1", 1, u"byte", u"input", 32, 8),
              d.ChannelDocument(u"ChannelId_M0_C1"));
    EXPECT_EQ(ChannelDocument(u"PV &amp; more", u"ChannelId_M1_C0", 2, u"float", u"input", 40, 32),
              d.ChannelDocument(u"ChannelId_M1_C0"));
    EXPECT_EQ(ChannelDocument(u"ChannelTag_M1_C1", u"ChannelId_M1_C1", 3, u"byte", u"input", 72, 8),
              d.ChannelDocument(u"ChannelId_M1_C1"));
    EXPECT_NE(std::u16string::npos, d.Calls(u"ChannelId_M1_C1").find(u"SetChannelParameters\nSetModuleIndex 1\nSetChannelParameters\nSetModuleIndex 1"));
    CheckedParameters(d);

    // Output channels are counted apart; a channel without signal type or tag still has a document.
    const std::u16string mixed = u"<ModuleList>" +
                                 Module(u"moduleId=\"7\"", DpChannel(u"signalType=\"input\" dataType=\"word\"", u"16") +
                                                               DpChannel(u"signalType=\"output\" dataType=\"byte\"", u"8") +
                                                               DpChannel(u"tag=\"\"", u"4") +
                                                               DpChannel(u"signalType=\"input\"", u"16")) +
                                 u"</ModuleList>";
    ASSERT_EQ(S_OK, d.SetModules(mixed));
    EXPECT_EQ(ChannelDocument(u"ChannelTag_M0_C1", u"ChannelId_M0_C1", 1, u"byte", u"output", 0, 8),
              d.ChannelDocument(u"ChannelId_M0_C1"));
    EXPECT_EQ(ChannelDocument(u"ChannelTag_M0_C2", u"ChannelId_M0_C2", 2, u"", u"", 8, 4), d.ChannelDocument(u"ChannelId_M0_C2"));
    EXPECT_EQ(ChannelDocument(u"ChannelTag_M0_C3", u"ChannelId_M0_C3", 3, u"", u"input", 16, 16),
              d.ChannelDocument(u"ChannelId_M0_C3"));

    // No modules: every removable channel goes, and the collection tells the change.
    d.collection->SetChannelFlag(VARIANT_FALSE);
    ASSERT_EQ(S_OK, d.SetModules(u"<ModuleList/>"));
    EXPECT_EQ(std::vector<std::u16string>{u"ChannelId_M1_C1"}, d.Names());
    EXPECT_TRUE(d.self->ChannelsModified());
}

TEST_F(ChannelDocumentsTest, ABrokenModuleConfigurationChangesNothing)
{
    const std::u16string input = u"signalType=\"input\"";
    const struct {
        const char* what;
        std::u16string configuration;
    } cases[] = {
        {"not XML", u"<ModuleList><Module>"},
        {"bitLength with a fraction", u"<ModuleList>" + Module(u"", DpChannel(input, u"3.5")) + u"</ModuleList>"},
        {"bitLength a word", u"<ModuleList>" + Module(u"", DpChannel(input, u"eight")) + u"</ModuleList>"},
        {"bitLength beyond 16 bits", u"<ModuleList>" + Module(u"", DpChannel(input, u"70000")) + u"</ModuleList>"},
        {"negative bitLength", u"<ModuleList>" + Module(u"", DpChannel(input, u"-8")) + u"</ModuleList>"},
        {"positions beyond 16 bits",
         u"<ModuleList>" + Module(u"", DpChannel(input, u"65000") + DpChannel(input, u"1000")) + u"</ModuleList>"},
        {"config of an odd length", u"<ModuleList>" + Module(u"config=\"945\"", u"") + u"</ModuleList>"},
        {"config not hexadecimal", u"<ModuleList>" + Module(u"config=\"9G\"", u"") + u"</ModuleList>"},
        {"negative moduleId", u"<ModuleList>" + Module(u"moduleId=\"-1\"", u"") + u"</ModuleList>"},
    };
    ChannelDtm d;
    const std::u16string before = ModuleConfigurationValue(d);
    const std::vector<std::u16string> names = d.Names();
    const ComPtr<IUnknown> object = d.Object(u"ChannelId_M0_C0");
    const std::u16string calls = d.Calls(u"ChannelId_M0_C0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t reports = d.frame->CallsOf("OnErrorMessage").size();
        EXPECT_EQ(E_INVALIDARG, d.SetModules(c.configuration));
        EXPECT_EQ(before, ModuleConfigurationValue(d));
        EXPECT_EQ(names, d.Names());
        EXPECT_EQ(object.Get(), d.Object(u"ChannelId_M0_C0").Get());
        EXPECT_EQ(calls, d.Calls(u"ChannelId_M0_C0"));
        EXPECT_TRUE(PumpUntil([&] { return d.frame->CallsOf("OnErrorMessage").size() > reports; }));
    }
    ScopedBstr none;
    EXPECT_EQ(E_INVALIDARG, d.modules->SetModuleConfiguration(none.Get()));
}

TEST_F(ChannelDocumentsTest, ACollectionDocumentRemovesAndAddsByNameAndClass)
{
    TestChannelClasses classes;
    ChannelDtm source;
    ASSERT_EQ(S_OK, source.SetModules(u"<ModuleList>" + Module(u"moduleId=\"3\" config=\"A1\"",
                                                              DpChannel(u"signalType=\"input\"", u"16")) +
                                      u"</ModuleList>"));
    source.Add(kAwkwardName);
    // Names with characters XML cannot carry, which the collection writes as blanks, and one
    // that is written so.
    const std::vector<std::u16string> uncarriable = {u"Kanal\u0001A", u"Kanal\xD800" u"A", u"Kanal A"};
    for (const std::u16string& name : uncarriable)
        ASSERT_EQ(S_OK, source.Add(name));
    source.collection->SetChannelFlag(VARIANT_TRUE);
    const std::u16string collection = source.Collection();

    // Fed back to the DTM that wrote it, the collection keeps every channel object by its name.
    const std::vector<std::u16string> names = source.Names();
    std::vector<ComPtr<IUnknown>> objects;
    for (const std::u16string& name : names)
        objects.push_back(source.Object(name));
    ScopedBstr own(collection);
    ASSERT_EQ(S_OK, source.collection->SetChannelCollection(own.Get()));
    ASSERT_EQ(names, source.Names());
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i].Get(), source.Object(names[i]).Get());
    for (const std::u16string& name : uncarriable)
        source.Remove(name);
    source.collection->SetChannelFlag(VARIANT_TRUE);
    const std::u16string carriedCollection = source.Collection();

    // Another DTM takes the channels over with their documents and modules. Its own channel of
    // another class goes and comes back in the document's class; one under which a child DTM
    // hangs stays.
    ChannelDtm target(kStateConfigured, u"TT 102");
    target.frameSide->Settings().childDtms[u"TT 102/ChannelId_M1_C1"] = {u"TT 302"};
    const ComPtr<IUnknown> kept = target.Object(u"ChannelId_M1_C1");
    ScopedBstr text(carriedCollection);
    ASSERT_EQ(S_OK, target.collection->SetChannelCollection(text.Get()));
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M0_C0", u"ChannelId_M1_C1", kAwkwardName}), target.Names());
    EXPECT_EQ(kept.Get(), target.Object(u"ChannelId_M1_C1").Get());
    EXPECT_EQ(source.ChannelDocument(u"ChannelId_M0_C0"), target.ChannelDocument(u"ChannelId_M0_C0"));
    EXPECT_EQ(u"<fdt:ChannelReferences> <fdt:ChannelReference idref = \"Kanal &quot;\u0416\u0435\u043b\u0442\u044b\u0439&quot; "
              u"&amp; &lt;Co&gt;\" /> </fdt:ChannelReferences>",
              [&] {
                  std::u16string references;
                  Topology(target, &references);
                  return references;
              }());
    target.collection->SetChannelFlag(VARIANT_TRUE);
    EXPECT_NE(std::u16string::npos, target.Collection().find(u"<Channel name =\"ChannelId_M0_C0\""));

    // Same name, other class: replaced by an object of the class the document names.
    const std::u16string otherClass = u"<ChannelCollection><Channel name=\"ChannelId_M0_C0\" clsid=\"" +
                                      TestChannelClsid(TestChannelKind::FailingSave) +
                                      u"\"/><Channel name=\"no class\"/><Channel clsid=\"" + ProcessChannelClsid() +
                                      u"\"/><Channel name=\"bad class\" clsid=\"{" + ProcessChannelClsid() +
                                      u"}\"/></ChannelCollection>";
    const ComPtr<IUnknown> before = target.Object(u"ChannelId_M0_C0");
    ScopedBstr replacing(otherClass);
    ASSERT_EQ(S_OK, target.collection->SetChannelCollection(replacing.Get()));
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M1_C1", u"ChannelId_M0_C0"}), target.Names());
    EXPECT_NE(before.Get(), target.Object(u"ChannelId_M0_C0").Get());
    EXPECT_EQ(nullptr, target.Channel(u"ChannelId_M0_C0"));  // the test class is no process channel

    // A document that does not load changes nothing.
    ScopedBstr broken(u"<ChannelCollection><Channel name=\"x\"");
    EXPECT_EQ(E_FAIL, target.collection->SetChannelCollection(broken.Get()));
    EXPECT_EQ(2u, target.Names().size());
}

}  // namespace
}  // namespace k7140::test
