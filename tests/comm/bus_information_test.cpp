// The bus information element: station address and bus configuration out of the data set,
// and the station address back in from a frame's parameter document.
#include <gtest/gtest.h>

#include "dtm/state_test_dtm.h"
#include "interfaces/IBusInformation.h"
#include "interfaces/IParameterAccess.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/msxml/msxml.h"

namespace k7140::test {
namespace {

class BusInformation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        d = std::make_unique<DtmUnderTest>();
        ASSERT_EQ(S_OK, d->dtm->QueryInterface(IID_PPV_ARGS(bus.GetAddressOf())));
        ASSERT_EQ(S_OK, d->dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf())));
    }
    void TearDown() override
    {
        bus.Reset();
        access.Reset();
        d.reset();
        CoUninitialize();
    }

    VARIANT& Record(LONG id) { return d->self->ParameterData().Find(id)->value; }

    std::u16string Element(HRESULT expected = S_OK)
    {
        ScopedBstr element;
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(expected, bus->GetBusInformation(element.Receive(), &ok));
        EXPECT_EQ(expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE, ok);
        return std::u16string(element.View());
    }

    static ComPtr<IXMLDOMDocument2> Document(const std::u16string& text)
    {
        ComPtr<IXMLDOMDocument2> document;
        EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf())));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ScopedBstr xml(text);
        EXPECT_EQ(S_OK, document->loadXML(xml.Get(), &loaded));
        return document;
    }

    std::unique_ptr<DtmUnderTest> d;
    ComPtr<IBusInformation> bus;
    ComPtr<IParameterAccess> access;
};

TEST_F(BusInformation, ElementCarriesStationAddressAndConfigurationBytes)
{
    ASSERT_EQ(S_OK, access->SetParameterValue(ScopedVariant(static_cast<ULONG>(3)), ScopedVariant(126)));
    const std::u16string element = Element();
    const std::u16string head =
        u"<BusInformation> <MasterSlaveBus fdt:readAccess=\"1\" fdt:writeAccess=\"1\" busAddress=\"126\" "
        u"busMasterConfigurationPart=\"";
    ASSERT_EQ(head, element.substr(0, head.size()));
    const std::u16string hex = element.substr(head.size(), 72);
    EXPECT_EQ(u"00240000000000000000000000000000000C000000000000000000000004949400020002", hex);
    EXPECT_EQ(u"\" /> </BusInformation>", element.substr(head.size() + 72));
}

TEST_F(BusInformation, ConfigurationThatIsNoByteArrayOrEmptyGivesAnEmptyText)
{
    const std::u16string empty =
        u"<BusInformation> <MasterSlaveBus fdt:readAccess=\"1\" fdt:writeAccess=\"1\" busAddress=\"0\" "
        u"busMasterConfigurationPart=\"\" /> </BusInformation>";
    VariantClear(&Record(101));
    EXPECT_EQ(empty, Element());
    Record(101).vt = VT_ARRAY | VT_UI1;
    Record(101).parray = SafeArrayCreateVector(VT_UI1, 0, 0);
    EXPECT_EQ(empty, Element());
    // A station address that is no byte (only a failed load leaves one) is written as 0.
    VariantClear(&Record(3));
    Record(3).vt = VT_BSTR;
    Record(3).bstrVal = SysAllocString(u"no address");
    EXPECT_EQ(empty, Element());
}

TEST_F(BusInformation, NullArgumentsAreRefused)
{
    ScopedBstr element;
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, bus->GetBusInformation(element.Receive(), nullptr));
    EXPECT_EQ(E_POINTER, bus->GetBusInformation(nullptr, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    ok = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, bus->SetBusInformation(nullptr, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    auto document = Document(u"<FDT/>");
    EXPECT_EQ(E_POINTER, bus->SetBusInformation(document.Get(), nullptr));
}

TEST_F(BusInformation, StationAddressIsTakenFromTheDocument)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    auto document = Document(u"<FDT><DtmDevice><BusInformation><MasterSlaveBus busAddress=\"17\"/>"
                             u"</BusInformation></DtmDevice></FDT>");
    ASSERT_EQ(S_OK, bus->SetBusInformation(document.Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(VT_UI1, Record(3).vt);
    EXPECT_EQ(17, Record(3).bVal);

    // Without the attribute, or with one that is no byte, parameter 3 stays as it was.
    for (const char16_t* text : {u"<FDT><DtmDevice><BusInformation/></DtmDevice></FDT>",
                                 u"<FDT><DtmDevice/></FDT>",
                                 u"<FDT><DtmDevice><BusInformation><MasterSlaveBus busAddress=\"300\"/>"
                                 u"</BusInformation></DtmDevice></FDT>"}) {
        SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
        done = VARIANT_TRUE;
        const HRESULT hr = bus->SetBusInformation(Document(text).Get(), &done);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(VARIANT_FALSE, done);
        EXPECT_EQ(17, Record(3).bVal);
    }
    EXPECT_EQ(E_FAIL, bus->SetBusInformation(Document(u"<FDT><DtmDevice/></FDT>").Get(), &done));
}

}  // namespace
}  // namespace k7140::test
