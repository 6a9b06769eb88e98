// Documents from outside that the DTM reads: one that carries a document type declaration
// is refused before anything of it is taken. Texts from a stored project that no XML
// document can carry still give documents that load.
#include <gtest/gtest.h>

#include <string>

#include "dataset/persist_stream_bytes.h"
#include "dtm/state_test_dtm.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "lib/document_checker.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"
#include "support/nested_entities.h"
#include "support/pump_until.h"

namespace k7140::testing {
namespace {

constexpr ULONG kTagDescription = 317;  // phys_TAG_DESCRIPTION, VT_BSTR

ComPtr<IUnknown> NewDtmWithoutInit()
{
    ComPtr<IUnknown> dtm;
    EXPECT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())));
    return dtm;
}

ComPtr<IUnknown> NewDtm()
{
    ComPtr<IUnknown> dtm;
    EXPECT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())));
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(S_OK, dtm.As(&persist));
    EXPECT_EQ(S_OK, persist->InitNew());
    return dtm;
}

std::u16string TextValue(IUnknown* dtm, ULONG id)
{
    ComPtr<IParameterAccess> access;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf())));
    ScopedVariant value;
    EXPECT_EQ(S_OK, access->GetParameterValue(ScopedVariant(static_cast<ULONG>(id)).Get(), value.Receive()));
    return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"?";
}

// The DTMs live in the test's apartment: a new data set creates its channel store there.
class DtmHostileDocuments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DtmHostileDocuments, ParameterDocumentsWithADocumentTypeDeclarationChangeNothing)
{
    const std::u16string parameters = u"<PARAMETERS> \r\n<Parameter id=\"317\" type=\"VT_BSTR\" value=\"&e6;\"/>\r\n"
                                      u"<Parameter id=\"317\" type=\"VT_BSTR\" value=\"plain\"/>\r\n</PARAMETERS> \r\n";
    const struct {
        const char* what;
        std::u16string text;
    } rows[] = {
        {"PARAMETERS import", test::NestedEntityDocument(u"PARAMETERS", 7, 10, u"") + parameters},
        {"PARAMETERS without entities", u"<!DOCTYPE PARAMETERS>" + parameters.substr(0, 15) +
                                            u"<Parameter id=\"317\" type=\"VT_BSTR\" value=\"plain\"/></PARAMETERS>"},
        {"change document", test::NestedEntityDocument(u"OnParameterChangedDocument", 7, 10, u"") + u"<OnParameterChangedDocument> \r\n\t" +
                                parameters + u"</OnParameterChangedDocument> \r\n"},
    };
    for (const auto& row : rows) {
        const ComPtr<IUnknown> dtm = NewDtm();
        const std::u16string before = TextValue(dtm.Get(), kTagDescription);
        ComPtr<IParameterDocument> document;
        ASSERT_EQ(S_OK, dtm.As(&document));
        EXPECT_EQ(E_FAIL, document->SetParameterDocument(ScopedBstr(row.text).Get())) << row.what;
        EXPECT_EQ(before, TextValue(dtm.Get(), kTagDescription)) << row.what;
    }
}

HRESULT SetText(IUnknown* dtm, ULONG id, std::u16string_view text)
{
    ComPtr<IParameterAccess> access;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf())));
    return access->SetParameterValue(ScopedVariant(static_cast<ULONG>(id)).Get(), ScopedVariant(text).Get());
}

// Loads a document as the frame would, without schemas; the text of its first node of query.
std::u16string LoadedText(std::u16string_view document, const char16_t* query)
{
    ComPtr<IXMLDOMDocument2> dom;
    EXPECT_EQ(S_OK, MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(dom.GetAddressOf())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dom->loadXML(ScopedBstr(document).Get(), &loaded));
    ComPtr<IXMLDOMNode> node;
    if (loaded != VARIANT_TRUE || dom->selectSingleNode(ScopedBstr(query).Get(), node.GetAddressOf()) != S_OK)
        return u"<not found>";
    ScopedBstr text;
    node->get_text(text.Receive());
    return std::u16string(text.View());
}

TEST_F(DtmHostileDocuments, AStoredTextWithAControlCharacterGivesDocumentsThatLoad)
{
    // The stored project: a tag description holding U+0001, as another program may write it.
    std::vector<BYTE> project;
    {
        const ComPtr<IUnknown> writer = NewDtm();
        ASSERT_EQ(S_OK, SetText(writer.Get(), kTagDescription, u"Tag\u0001One"));
        ComPtr<IStateControl> state;
        ASSERT_EQ(S_OK, writer.As(&state));
        state->SetState(8);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(S_OK, writer.As(&persist));
        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
        project = BytesOf(stream.Get());
    }

    {
        test::DtmUnderTest d;
        const ComPtr<IDtm>& dtm = d.dtm;
        const std::shared_ptr<frame::CallLog>& log = d.frame;
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(S_OK, dtm.As(&persist));
        ASSERT_EQ(S_OK, persist->Load(StreamOf(project).Get()));
        EXPECT_EQ(u"Tag\u0001One", TextValue(dtm.Get(), kTagDescription));  // the data set keeps the text as stored
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, dtm->Environment(ScopedBstr(u"TT 30").Get(), d.container.Get(), &ok));
        ASSERT_EQ(S_OK, dtm->Config(ScopedBstr(test::UserInformation(u"planningEngineer")).Get(), &ok));
        ASSERT_EQ(VARIANT_TRUE, ok);

        // The user changes the text keeping the character; every document that carries it loads.
        ASSERT_EQ(S_OK, SetText(dtm.Get(), kTagDescription, u"Tag\u0001Two"));
        ComPtr<IDtmParameter> fdtParameters;
        ASSERT_EQ(S_OK, dtm.As(&fdtParameters));
        ScopedBstr parameterDocument;
        ASSERT_EQ(S_OK, fdtParameters->GetParameters(nullptr, parameterDocument.Receive()));
        EXPECT_EQ(std::u16string_view::npos, parameterDocument.View().find(u"Tag\u0001Two"));
        EXPECT_NE(std::u16string_view::npos, parameterDocument.View().find(u"Tag Two"));
        frame::DocumentChecker checker;
        const frame::DocumentCheck check = checker.Check(parameterDocument.View());
        EXPECT_TRUE(check.Valid()) << check.ErrorText();

        ComPtr<IParameterDocument> parameters;
        ASSERT_EQ(S_OK, dtm.As(&parameters));
        ScopedBstr changed;
        ASSERT_EQ(S_OK, parameters->GetParameterDocument(changed.Receive()));
        EXPECT_EQ(u"Tag Two", LoadedText(changed.View(), u"PARAMETERS/Parameter[@id=\"317\"]/@value"));

        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
        ASSERT_TRUE(test::PumpUntil([&] { return !log->CallsOf("OnParameterChanged").empty(); }));
        const auto changes = log->CallsOf("OnParameterChanged");
        ASSERT_EQ(2u, changes[0].arguments.size());
        EXPECT_EQ(u"Tag Two", LoadedText(Utf8ToWide(changes[0].arguments[1]),
                                         u"OnParameterChangedDocument/PARAMETERS/Parameter[@id=\"317\"]/@value"));
        for (const auto& invalid : log->InvalidDocuments())
            ADD_FAILURE() << invalid.method << ": " << invalid.documentError;

        // The stored text itself is saved as it is, and loads into another DTM the same.
        const ComPtr<IUnknown> again = NewDtmWithoutInit();
        ComPtr<IPersistStreamInit> againPersist;
        ASSERT_EQ(S_OK, again.As(&againPersist));
        ASSERT_EQ(S_OK, againPersist->Load(StreamOf(BytesOf(stream.Get())).Get()));
        EXPECT_EQ(u"Tag\u0001Two", TextValue(again.Get(), kTagDescription));

        ASSERT_EQ(S_OK, dtm->PrepareToRelease(&ok));
    }
}

}  // namespace
}  // namespace k7140::testing
