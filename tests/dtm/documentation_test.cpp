// The documentation of a function: the parameters its view shows, or else every parameter
// saved with the data set, valid at the frame whatever the texts hold.
#include <gtest/gtest.h>

#include "dtm/documentation_document.h"
#include "dtm/ui_test_dtm.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/document_checker.h"
#include "platform/automation/safearray.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

constexpr CLSID kStubViewClass = MakeGuid("{3C8A52E1-7D44-4B0B-9E1A-5F0D6A2B9C71}");

// A view that only answers which parameters it shows.
class StubView : public ComObjectRoot, public DispatchImpl<IPageCommands> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<StubView, IPageCommands>()};
        return map;
    }
    static inline std::vector<ULONG> shown;
    static inline VARTYPE answerType = VT_ARRAY | VT_UI4;
    HRESULT ExecuteCommand(VARIANT command, VARIANT* result) override
    {
        if (command.lVal != 16)
            return S_FALSE;
        SAFEARRAY* ids = SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(shown.size()));
        for (LONG i = 0; i < static_cast<LONG>(shown.size()); ++i)
            SafeArrayPutElement(ids, &i, &shown[static_cast<std::size_t>(i)]);
        if (answerType != (VT_ARRAY | VT_UI4)) {
            SafeArrayDestroy(ids);
            result->vt = VT_I4;
            result->lVal = 315;
            return S_OK;
        }
        result->vt = VT_ARRAY | VT_UI4;
        result->parray = ids;
        return S_OK;
    }
    HRESULT ReservedCommand(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetFrame(IUnknown*) override { return E_NOTIMPL; }
};

class StubFactory final : public ClassFactoryBase {
public:
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        return ComObject<StubView>::CreateInstance(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

struct Variable {
    std::u16string name;
    std::u16string display;
};

std::vector<Variable> Variables(const std::u16string& document)
{
    std::vector<Variable> found;
    ComPtr<IXMLDOMDocument2> parsed;
    CreateDOMDocument(IID_PPV_ARGS(parsed.GetAddressOf()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    parsed->loadXML(ScopedBstr(document), &loaded);
    ComPtr<IXMLDOMNodeList> nodes;
    if (loaded != VARIANT_TRUE ||
        FAILED(parsed->selectNodes(ScopedBstr(u"FDT/DocumentVariables/DocumentVariable"), nodes.GetAddressOf())))
        return found;
    LONG count = 0;
    nodes->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node, name, display;
        nodes->get_item(i, node.GetAddressOf());
        node->selectSingleNode(ScopedBstr(u"@fdt:name"), name.GetAddressOf());
        node->selectSingleNode(ScopedBstr(u"@fdt:display"), display.GetAddressOf());
        ScopedBstr nameText, displayText;
        name->get_text(nameText.Receive());
        display->get_text(displayText.Receive());
        found.push_back({std::u16string(nameText.View()), std::u16string(displayText.View())});
    }
    return found;
}

class Documentation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    static HRESULT Document(UiDtm& d, LONG functionId, std::u16string* text)
    {
        ScopedBstr document;
        const HRESULT hr = d.As<IDtmDocumentation>()->GetDocumentation(
            ScopedBstr(frame::UserInterfaceHost::FunctionCall(functionId)), document.Receive());
        *text = std::u16string(document.View());
        return hr;
    }
};

TEST_F(Documentation, TheDateIsZeroPadded)
{
    SYSTEMTIME fifthOfMarch{};
    fifthOfMarch.wYear = 2024;
    fifthOfMarch.wMonth = 3;
    fifthOfMarch.wDay = 5;
    EXPECT_EQ(DocumentationDate(fifthOfMarch), u"2024-03-05");
}

TEST_F(Documentation, WithoutTheViewEveryParameterSavedWithTheDataSetInOrder)
{
    ScopedRegistryFile registry;
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    // Markup in a name and in a value.
    auto attributes = d.As<IParameterAttributes>();
    ASSERT_EQ(attributes->SetParameterAttribute(ScopedVariant(static_cast<ULONG>(1)),
                                                ScopedVariant(static_cast<LONG>(0x4)), ScopedVariant(u"Tag <&>")),
              S_OK);
    ASSERT_EQ(d.As<IParameterAccess>()->SetParameterValue(ScopedVariant(static_cast<ULONG>(1)), ScopedVariant(u"a<&\"b")),
              S_OK);
    std::u16string document;
    ASSERT_EQ(Document(d, 150, &document), S_OK);
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    EXPECT_EQ(checker.Check(document).ErrorText(), "");
    EXPECT_NE(document.find(u"fdt:date=\""), std::u16string::npos);
    EXPECT_NE(document.find(u"Documents\\K7140PA_Device\"/>"), std::u16string::npos);

    // The saved records, in data-set order.
    std::vector<std::u16string> saved;
    auto access = d.As<IParameterAccess>();
    for (ULONG i = 0; i < 911; ++i) {
        ScopedVariant id, flag;
        attributes->GetParameterIdAt(ScopedVariant(i), id.Receive());
        attributes->GetParameterAttribute(id.Get(), ScopedVariant(static_cast<LONG>(0x200)), flag.Receive());
        ScopedVariant number;
        VariantChangeType(number.Receive(), flag.ptr(), 0, VT_I4);
        if (number.Get().lVal == 0)
            continue;
        ScopedBstr name;
        access->GetParameterInfo(id.Get(), nullptr, name.Receive(), nullptr, nullptr, nullptr, nullptr, nullptr);
        saved.emplace_back(name.View());
    }
    const auto variables = Variables(document);
    ASSERT_EQ(variables.size(), 787u);
    ASSERT_EQ(saved.size(), 787u);
    for (std::size_t i = 0; i < saved.size(); ++i)
        ASSERT_TRUE(variables[i].name.starts_with(saved[i] + u" (")) << i;
    EXPECT_EQ(variables[0].name, u"Tag <&> (VT_BSTR)");
    EXPECT_EQ(variables[0].display, u"a<&\"b");
}

TEST_F(Documentation, AViewOfTheFunctionNamesItsParameters)
{
    ScopedRegistryFile registry;
    ComPtr<IClassFactory> factory(new StubFactory);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kStubViewClass, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ASSERT_EQ(RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.IconView\\CLSID", nullptr,
                           u"{3C8A52E1-7D44-4B0B-9E1A-5F0D6A2B9C71}"),
              ERROR_SUCCESS);
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    StubView::shown = {315, 315, 999999};  // an id the data set does not hold is left out
    StubView::answerType = VT_ARRAY | VT_UI4;
    std::u16string document;
    ASSERT_EQ(Document(d, 150, &document), S_OK);
    const auto variables = Variables(document);
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[0].name, variables[1].name);
    ScopedBstr name;
    d.As<IParameterAccess>()->GetParameterInfo(ScopedVariant(static_cast<ULONG>(315)), nullptr, name.Receive(),
                                               nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(variables[0].name.starts_with(std::u16string(name.View()) + u" ("));

    StubView::answerType = VT_I4;  // not a list of ids
    EXPECT_EQ(Document(d, 150, &document), S_FALSE);
    EXPECT_TRUE(document.empty());
    CoRevokeClassObject(cookie);
}

}  // namespace
}  // namespace k7140::test
