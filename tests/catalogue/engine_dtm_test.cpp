// A new DTM object runs the catalogue build in its final construction: it holds the
// records in catalogue order, the names list, language 1024 and state 1.
#include <gtest/gtest.h>

#include "catalogue/catalogue_order.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IStateControl.h"
#include "module/object_map.h"
#include "platform/com/class_factory.h"

namespace k7140 {
namespace {

ULONG IdAt(IParameterAttributes* attributes, ULONG index)
{
    VARIANT at;
    VariantInit(&at);
    at.vt = VT_UI4;
    at.ulVal = index;
    VARIANT id;
    VariantInit(&id);
    EXPECT_EQ(attributes->GetParameterIdAt(at, &id), S_OK) << index;
    return id.vt == VT_UI4 ? id.ulVal : 0;
}

TEST(CatalogueInDtmTest, ANewDtmHoldsTheCatalogueInStateOne)
{
    // Created as the frame creates it: through the module's class factory.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GetModuleClassObject(CLSID_Quortex_6620_Revision_2, IID_PPV_ARGS(factory.GetAddressOf())), S_OK);
    ComPtr<IParameterAttributes> attributes;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(attributes.GetAddressOf())), S_OK);
    ComPtr<IStateControl> state;
    ASSERT_EQ(attributes->QueryInterface(IID_PPV_ARGS(state.GetAddressOf())), S_OK);
    // The names list is a member of the device class.
    auto* dtm = static_cast<Quortex_6620_Revision_2*>(state.Get());

    VARIANT count;
    VariantInit(&count);
    ASSERT_EQ(attributes->GetParameterCount(&count), S_OK);
    EXPECT_EQ(count.ulVal, static_cast<ULONG>(kCatalogueRecordCount));
    EXPECT_EQ(IdAt(attributes.Get(), 0), 1u);       // Tag
    EXPECT_EQ(IdAt(attributes.Get(), 1), 3u);       // Station Address before Api
    EXPECT_EQ(IdAt(attributes.Get(), 6), 200u);     // the polynomial coefficients follow
    EXPECT_EQ(IdAt(attributes.Get(), 910), 1104u);  // OnlineParamIsOpen closes the catalogue

    const auto& names = dtm->DeviceData().names;
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCatalogueRecordCount));
    EXPECT_EQ(names.front(), u"Tag");
    EXPECT_EQ(names[2], u"Api");
    EXPECT_EQ(names.back(), u"OnlineParamIsOpen");

    LONG current = -1;
    ASSERT_EQ(state->GetState(&current), S_OK);
    EXPECT_EQ(current, 1);
    LONG language = 0;
    ASSERT_EQ(state->GetLanguage(&language), S_OK);
    EXPECT_EQ(language, 1024);

}

}  // namespace
}  // namespace k7140
