// Documents from outside that the DTM reads: one that carries a document type declaration
// is refused before anything of it is taken.
#include <gtest/gtest.h>

#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterDocument.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/persist.h"

namespace k7140::testing {
namespace {

constexpr ULONG kTagDescription = 317;  // phys_TAG_DESCRIPTION, VT_BSTR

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

// Entities declared in levels, each naming the one below it ten times.
std::u16string NestedEntities(const std::u16string& root, int levels)
{
    std::u16string text = u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE " + root + u" [\r\n<!ENTITY e0 \"0123456789\">\r\n";
    for (int level = 1; level < levels; ++level) {
        const std::u16string below = u"&e" + std::u16string(1, static_cast<char16_t>(u'0' + level - 1)) + u";";
        text += u"<!ENTITY e" + std::u16string(1, static_cast<char16_t>(u'0' + level)) + u" \"";
        for (int k = 0; k < 10; ++k)
            text += below;
        text += u"\">\r\n";
    }
    return text + u"]>\r\n";
}

TEST(DtmHostileDocuments, ParameterDocumentsWithADocumentTypeDeclarationChangeNothing)
{
    const std::u16string parameters = u"<PARAMETERS> \r\n<Parameter id=\"317\" type=\"VT_BSTR\" value=\"&e6;\"/>\r\n"
                                      u"<Parameter id=\"317\" type=\"VT_BSTR\" value=\"plain\"/>\r\n</PARAMETERS> \r\n";
    const struct {
        const char* what;
        std::u16string text;
    } rows[] = {
        {"PARAMETERS import", NestedEntities(u"PARAMETERS", 7) + parameters},
        {"PARAMETERS without entities", u"<!DOCTYPE PARAMETERS>" + parameters.substr(0, 15) +
                                            u"<Parameter id=\"317\" type=\"VT_BSTR\" value=\"plain\"/></PARAMETERS>"},
        {"change document", NestedEntities(u"OnParameterChangedDocument", 7) + u"<OnParameterChangedDocument> \r\n\t" +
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

}  // namespace
}  // namespace k7140::testing
